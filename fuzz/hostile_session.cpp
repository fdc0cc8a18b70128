// The session ties the parts of the hostile host together: the input's
// answers (answer_script), the tables (host_tables), the trimming of
// oversized worlds (size_budget), what the running entry point did
// (operation_record) and the checks (invariants).
#include "hostile_session.h"

#include <cstdio>
#include <stdexcept>

#include "answer_script.h"
#include "host/random_source.h"
#include "host/service_catalog.h"
#include "host/trace.h"
#include "host_tables.h"
#include "hostile_input.h"
#include "ia/host_api.h"
#include "invariants.h"
#include "operation_record.h"
#include "size_budget.h"
#include "trace_sink.h"
#include "violation.h"

namespace ia_fuzz {
namespace {

// Member order matters: script_ decodes from input_, and tables_ reads script_'s missing entries.
// Members are initialized in declaration order, so input_, script_ and tables_ must stay declared
// in that sequence.
class Session {
 public:
  Session(const std::uint8_t* data, std::size_t size) : input_(data, size), script_(input_), tables_(script_) {}

  // Each operation takes one byte modulo kCount: byte 23 gives 23 % 10 = 3, kInitIa. The loop
  // stops at kMaxOperations or at the end of the input, whichever comes first, and the library is
  // reset on both sides of it.
  void play() {
    reset_library();
    for (std::size_t n = 0; n < kMaxOperations && !input_.at_end(); ++n) {
      run(static_cast<Operation>(input_.byte() % static_cast<std::uint8_t>(Operation::kCount)));
    }
    reset_library();
  }

  std::int32_t serve(int table, int slot, std::int32_t a, std::int32_t b);
  [[noreturn]] void unused_slot(int table, int slot) const {
    violation("%s called slot %d of table %d: the library uses only its %d slots", record_.name, slot, table,
              ia::services::kServiceCount);
  }
  int next_random() { return script_.next_random(); }

 private:
  void reset_library();
  void run(Operation op);
  std::int32_t call_entry_point(Operation op);

  InputReader input_;
  AnswerScript script_;
  HostTables tables_;
  OperationRecord record_;
  ExpectedWorld expected_;
  std::uint32_t calls_ = 0;
  bool resetting_ = false;
};

// The only path from the free functions serve_call, unused_slot_called and session_random to the
// running session. It is set only while run_hostile_session plays.
Session* active = nullptr;

// Back to the state of a library just loaded: no world, no table, the two
// per-turn globals cleared. A board past the caps empties the world.
void Session::reset_library() {
  // While resetting_ is set, serve answers without checking or counting. The width slot answers
  // kMax32 and every other slot answers 0, which drives init_ia past the caps; check_no_world then
  // requires that no world is left.
  resetting_ = true;
  init_ptr_fonctions(tables_.table(0));
  init_ia();
  init_ptr_fonctions(nullptr);
  resetting_ = false;
  TOUR = 0;
  NB_JOUEURS_LICE = 0;
  tables_.bind(HostTables::kNone);
  expected_.ready = false;
  check_no_world("a board past the caps");
}

std::int32_t Session::serve(int table, int slot, std::int32_t a, std::int32_t b) {
  if (resetting_) return slot == IA_SLOT_LARGEUR_CARTE ? kMax32 : 0;
  // Counts across the whole session rather than per operation, so the throw rank in the input
  // addresses one call of the entire game.
  ++calls_;
  const char* const op = record_.name;
  if (tables_.bound() == nullptr) violation("%s called slot %d though no table is bound", op, slot);
  if (table != tables_.bound_id()) {
    violation("%s called slot %d of table %d, but table %d is bound", op, slot, table, tables_.bound_id());
  }
  if (!record_.allows(slot)) violation("%s called slot %d, which it has no use for", op, slot);
  check_arguments(record_, slot, a, b);
  record_.note_call(slot);

  // The call has already been checked and recorded by this point, so a throwing call still counts
  // toward the operation's calls and slots.
  if (script_.throws_at(calls_)) {
    record_.threw = true;
    if (script_.throw_kind() == ThrowKind::kPlainInt) throw 42;
    throw std::runtime_error("the host gave up");
  }

  // key_stride comes from the last completed init_ia. trim_answer gets the record as well as the
  // slot and the scripted answer before the answer is noted and returned.
  const std::int32_t answer = trim_answer(slot, script_.answer(slot, a, b, expected_.key_stride), record_);
  record_.note_answer(slot, answer);
  return answer;
}

std::int32_t Session::call_entry_point(Operation op) {
  switch (op) {
    case Operation::kBindFirstTable:
      init_ptr_fonctions(tables_.table(0));
      return 0;
    case Operation::kBindSecondTable:
      init_ptr_fonctions(tables_.table(1));
      return 0;
    case Operation::kBindNull:
      init_ptr_fonctions(nullptr);
      return 0;
    case Operation::kInitIa:
      init_ia();
      return 0;
    case Operation::kTour:
      return tour();
    case Operation::kParseMap:
      parse_map();
      return 0;
    case Operation::kDrawMap:
      draw_map();
      return 0;
    case Operation::kFuite:
      return fuite();
    case Operation::kBonus:
      return bonus();
    case Operation::kSimulBombe:
      return simul_bombe();
    case Operation::kCount:
      break;
  }
  return 0;
}

void Session::run(Operation op) {
  record_.start(op);
  std::fflush(trace_sink());
  reset_trace_bytes();
  // The dump needs only a world; everything else also needs a table.
  const bool inert = op == Operation::kDrawMap ? !expected_.ready : tables_.bound() == nullptr || !expected_.ready;
  // Taken before the call so that check_world_after can tell whether the call replaced or resized
  // the world's arrays.
  const WorldSnapshot before = WorldSnapshot::now();

  std::int32_t result = 0;
  // The host throws from inside serve, so any exception that reaches this point got out of the
  // entry point, and that counts as a violation.
  try {
    result = call_entry_point(op);
  } catch (...) {
    violation("an exception came out of %s", record_.name);
  }
  std::fflush(trace_sink());

  // The binding the host expects changes only after the call returns, and is then compared with
  // the library's ptr_fonctions. Every other operation must leave ptr_fonctions unchanged.
  if (op == Operation::kBindFirstTable) tables_.bind(0);
  if (op == Operation::kBindSecondTable) tables_.bind(1);
  if (op == Operation::kBindNull) tables_.bind(HostTables::kNone);
  if (ptr_fonctions != tables_.bound()) {
    violation("after %s, ptr_fonctions is not the table the host bound", record_.name);
  }

  // call_entry_point returns 0 for init_ia, so its result carries nothing to check.
  if (op != Operation::kInitIa) check_result(record_, op, result, inert, tables_);
  check_world_after(record_, op, before, tables_, expected_);
  check_arrays();
}

// The generator draws only from the script, seeding is ignored and the clock is always 0, so a
// given input replays the same way every time.
int session_random() { return active->next_random(); }
void session_seed(unsigned int) {}
long long session_clock() { return 0; }

}  // namespace

std::int32_t serve_call(int table, int slot, std::int32_t a, std::int32_t b) {
  return active->serve(table, slot, a, b);
}

void unused_slot_called(int table, int slot) { active->unused_slot(table, slot); }

void run_hostile_session(const std::uint8_t* data, std::size_t size) {
  // The session's generator and trace stream, for this input only: a test
  // program may replay inputs between other tests.
  const ia::RandomSource previous_random = ia::set_random_source({session_random, session_seed, session_clock});
  // Both the random source and the trace stream are swapped in for this input and restored
  // afterwards, which lets other tests in the same program keep theirs.
  std::FILE* const previous_stream = ia::trace::set_stream(trace_sink());
  Session session(data, size);
  active = &session;
  session.play();
  active = nullptr;
  ia::trace::set_stream(previous_stream);
  ia::set_random_source(previous_random);
}

}  // namespace ia_fuzz
