#include "hostile_session.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/random_source.h"
#include "host/trace.h"
#include "host/world_state.h"
#include "hostile_input.h"
#include "ia/host_api.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IA_FUZZ_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IA_FUZZ_HAS_ASAN 1
#endif
#ifdef IA_FUZZ_HAS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace ia_fuzz {
namespace {

// Worlds that the library agrees to build but that would make every run
// slow are trimmed by the host: a width past kCellBudget is reported as
// kCellBudget, a height as what keeps the board within kCellBudget cells,
// a player count as kPlayerBudget. Sizes past the library's caps reach it
// as they are: it must refuse them. kCellBudget leaves room for boards
// whose dump lines pass the dump's line buffer.
constexpr std::int64_t kCellBudget = 8192;
constexpr std::int32_t kPlayerBudget = 256;
// Each ray of a bomb may run to the board's edge; past this many bombs in
// one entry point's run the host reports the rest as empty cells.
constexpr int kBombBudget = 8;

[[noreturn]] void violation(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("hostile host: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::fflush(stderr);
  std::abort();
}

constexpr std::uint64_t bit(int slot) { return std::uint64_t{1} << slot; }

constexpr bool is_used_slot(int slot) {
  for (int used : kUsedSlots) {
    if (used == slot) return true;
  }
  return false;
}

// The slots that each entry point may call.
constexpr std::uint64_t kInitSlots = bit(IA_SLOT_LARGEUR_CARTE) | bit(IA_SLOT_HAUTEUR_CARTE) |
                                     bit(IA_SLOT_NOMBRE_JOUEURS) | bit(IA_SLOT_NOMBRE_TOURS) | bit(IA_SLOT_MON_ID);
constexpr std::uint64_t kRefreshSlots = bit(IA_SLOT_CONTENU_CASE) | bit(IA_SLOT_PUISSANCE_BOMBE) |
                                        bit(IA_SLOT_DELAI_BOMBE) | bit(IA_SLOT_INFO_JOUEUR_B) |
                                        bit(IA_SLOT_POSITION_X) | bit(IA_SLOT_POSITION_Y) |
                                        bit(IA_SLOT_INFO_JOUEUR_A) | bit(IA_SLOT_PUISSANCE_JOUEUR);
constexpr std::uint64_t kMoveSlots = bit(IA_SLOT_DEPLACEMENTS_RESTANTS) | bit(IA_SLOT_DISTANCE) |
                                     bit(IA_SLOT_ALLER_XY) | bit(IA_SLOT_POSITION_X) | bit(IA_SLOT_POSITION_Y);
constexpr std::uint64_t kAttackSlots = kMoveSlots | bit(IA_SLOT_PEUT_POSER_BOMBE) | bit(IA_SLOT_POSER_BOMBE);
constexpr std::uint64_t kTourSlots =
    bit(IA_SLOT_NOMBRE_JOUEURS_LICE) | bit(IA_SLOT_TOUR_COURANT) | kRefreshSlots | kAttackSlots;

const char* operation_name(Operation op) {
  switch (op) {
    case Operation::kBindFirstTable: return "init_ptr_fonctions(first table)";
    case Operation::kBindSecondTable: return "init_ptr_fonctions(second table)";
    case Operation::kBindNull: return "init_ptr_fonctions(nullptr)";
    case Operation::kInitIa: return "init_ia";
    case Operation::kTour: return "tour";
    case Operation::kParseMap: return "parse_map";
    case Operation::kDrawMap: return "draw_map";
    case Operation::kFuite: return "fuite";
    case Operation::kBonus: return "bonus";
    case Operation::kSimulBombe: return "simul_bombe";
    case Operation::kCount: break;
  }
  return "?";
}

struct SlotScript {
  std::vector<std::int32_t> answers;
  bool keyed = false;
  bool missing_from_second = false;
  std::size_t next = 0;
};

// What the exported globals said before a call.
struct WorldSnapshot {
  Case** mirror;
  Joueur* players;
  std::int32_t width;
  std::int32_t height;
  std::int32_t player_count;
  std::int32_t id;
  std::int32_t turns;

  static WorldSnapshot now() { return {map, PLAYERS, LARGEUR, HAUTEUR, NB_JOUEURS, ID, NB_TOURS}; }
  bool same_arrays_and_sizes(const WorldSnapshot& o) const {
    return mirror == o.mirror && players == o.players && width == o.width && height == o.height &&
           player_count == o.player_count && id == o.id && turns == o.turns;
  }
};

// The answers that one init_ia received (0 for an entry that was null).
struct InitAnswers {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t players = 0;
  std::int32_t turns = 0;
  std::int32_t id = 0;
};

// The library's own rule for a world it agrees to build.
bool fits_the_caps(const InitAnswers& a) {
  const std::int64_t columns = a.width > 0 ? a.width : 0;
  const std::int64_t rows = a.height > 0 ? a.height : 0;
  const std::int64_t players = a.players > 0 ? a.players : 0;
  if (players > ia::kMaxPlayers || columns > ia::kMaxCells || rows > ia::kMaxCells) return false;
  return rows == 0 || columns <= ia::kMaxCells / rows;
}

void expect_addressable(const void* start, std::int64_t bytes, const char* what, std::int64_t index) {
  if (bytes <= 0) return;
  if (start == nullptr) violation("%s %lld is null but claims %lld bytes", what, static_cast<long long>(index),
                                  static_cast<long long>(bytes));
#ifdef IA_FUZZ_HAS_ASAN
  const void* bad = __asan_region_is_poisoned(const_cast<void*>(start), static_cast<std::size_t>(bytes));
  if (bad != nullptr) {
    violation("%s %lld: byte %lld of %lld is not addressable", what, static_cast<long long>(index),
              static_cast<long long>(static_cast<const char*>(bad) - static_cast<const char*>(start)),
              static_cast<long long>(bytes));
  }
#else
  const volatile unsigned char* b = static_cast<const volatile unsigned char*>(start);
  (void)b[0];
  (void)b[bytes - 1];
#endif
}

class Session;
Session* active = nullptr;

// The trace goes to a stream that only counts bytes: an entry point that
// has nothing to work on must print nothing.
#ifdef __GLIBC__
std::size_t trace_bytes = 0;
ssize_t count_trace(void*, const char*, std::size_t size) {
  trace_bytes += size;
  return static_cast<ssize_t>(size);
}
std::FILE* counting_stream() {
  static std::FILE* stream = [] {
    cookie_io_functions_t io{};
    io.write = count_trace;
    std::FILE* f = fopencookie(nullptr, "w", io);
    if (f == nullptr) violation("cannot open the trace counter");
    std::setvbuf(f, nullptr, _IOFBF, std::size_t{1} << 16);  // flushed around each call
    return f;
  }();
  return stream;
}
#define IA_FUZZ_COUNTS_TRACE 1
std::FILE* trace_sink() { return counting_stream(); }
#else
// Without cookie streams the trace is only thrown away.
std::FILE* trace_sink() {
#ifdef _WIN32
  static std::FILE* sink = std::fopen("NUL", "w");
#else
  static std::FILE* sink = std::fopen("/dev/null", "w");
#endif
  if (sink == nullptr) violation("cannot open the trace sink");
  return sink;
}
#endif

class Session {
 public:
  Session(const std::uint8_t* data, std::size_t size) : input_(data, size) {
    decode_header();
    fill_table<0>(first_, std::make_index_sequence<IA_SERVICE_TABLE_SIZE>{});
    fill_table<1>(second_, std::make_index_sequence<IA_SERVICE_TABLE_SIZE>{});
    for (int slot : kUsedSlots) {
      if (scripts_[static_cast<std::size_t>(slot)].missing_from_second) second_[slot] = nullptr;
    }
  }

  void play() {
    reset_library();
    for (std::size_t n = 0; n < kMaxOperations && !input_.at_end(); ++n) {
      run(static_cast<Operation>(input_.byte() % static_cast<std::uint8_t>(Operation::kCount)));
    }
    reset_library();
  }

  std::int32_t serve(int table, int slot, std::int32_t a, std::int32_t b);
  int next_random();

  template <int T, int S>
  [[noreturn]] static std::int32_t unused_entry() {
    violation("%s called slot %d of table %d: the library uses only its 20 slots", active->op_name_, S, T);
  }

 private:
  template <int T, int S>
  static std::int32_t entry0() {
    return active->serve(T, S, 0, 0);
  }
  template <int T, int S>
  static std::int32_t entry1(std::int32_t a) {
    return active->serve(T, S, a, 0);
  }
  template <int T, int S>
  static std::int32_t entry2(std::int32_t a, std::int32_t b) {
    return active->serve(T, S, a, b);
  }
  template <int T, int S>
  static ia_service entry() {
    if constexpr (!is_used_slot(S)) {
      return reinterpret_cast<ia_service>(&unused_entry<T, S>);
    } else if constexpr (slot_arity(S) == 0) {
      return reinterpret_cast<ia_service>(&entry0<T, S>);
    } else if constexpr (slot_arity(S) == 1) {
      return reinterpret_cast<ia_service>(&entry1<T, S>);
    } else {
      return reinterpret_cast<ia_service>(&entry2<T, S>);
    }
  }
  template <int T, std::size_t... S>
  static void fill_table(ia_service* table, std::index_sequence<S...>) {
    ((table[S] = entry<T, static_cast<int>(S)>()), ...);
  }

  void decode_header();
  void reset_library();
  void run(Operation op);
  std::int32_t call_entry_point(Operation op);
  void check_arguments(int slot, std::int32_t a, std::int32_t b) const;
  std::int32_t pick_answer(int slot, std::int32_t a, std::int32_t b);
  bool entry_present(int slot) const {
    return bound_ != nullptr && bound_[slot] != nullptr;
  }
  void check_result(Operation op, std::int32_t result, bool inert) const;
  void check_world_after(Operation op, const WorldSnapshot& before);
  void check_arrays() const;

  InputReader input_;
  std::array<SlotScript, IA_SERVICE_TABLE_SIZE> scripts_{};
  std::vector<std::int32_t> random_values_;
  std::size_t random_next_ = 0;
  std::uint32_t lcg_state_ = 12345;
  ThrowKind throw_kind_ = ThrowKind::kNone;
  std::uint32_t throw_at_ = 0;
  std::uint32_t calls_ = 0;

  // Exactly IA_SERVICE_TABLE_SIZE entries each, on the heap, so that a read
  // past the last slot is an ASan report.
  std::unique_ptr<ia_service[]> first_storage_{new ia_service[IA_SERVICE_TABLE_SIZE]};
  std::unique_ptr<ia_service[]> second_storage_{new ia_service[IA_SERVICE_TABLE_SIZE]};
  ia_service* const first_ = first_storage_.get();
  ia_service* const second_ = second_storage_.get();
  ia_service* bound_ = nullptr;
  int bound_id_ = -1;

  // The running entry point.
  const char* op_name_ = "no entry point";
  std::uint64_t allowed_ = 0;
  bool resetting_ = false;
  int op_calls_ = 0;
  int op_moves_ = 0;
  int op_drops_ = 0;
  int op_bombs_ = 0;
  bool op_threw_ = false;
  InitAnswers init_answers_;
  bool lice_answered_ = false;
  bool turn_answered_ = false;
  std::int32_t lice_answer_ = 0;
  std::int32_t turn_answer_ = 0;

  // What the host expects the library to hold.
  bool world_ready_ = false;
  std::int32_t key_stride_ = 1;  // the height of the last world built
};

void Session::decode_header() {
  const std::size_t random_count = input_.byte() & kMaxRandomValues;
  for (std::size_t i = 0; i < random_count; ++i) {
    random_values_.push_back(input_.value() & kMax32);
  }
  throw_kind_ = static_cast<ThrowKind>(input_.byte() % 3);
  throw_at_ = input_.u16();
  if (throw_kind_ == ThrowKind::kNone) throw_at_ = 0;
  for (int slot : kUsedSlots) {
    SlotScript& script = scripts_[static_cast<std::size_t>(slot)];
    const std::uint8_t header = input_.byte();
    script.keyed = (header & kKeyed) != 0;
    script.missing_from_second = (header & kMissingFromSecond) != 0;
    const std::size_t count = header & kAnswerCountMask;
    for (std::size_t i = 0; i < count; ++i) script.answers.push_back(input_.value());
  }
}

int Session::next_random() {
  if (random_values_.empty()) {
    lcg_state_ = lcg_state_ * 1103515245u + 12345u;
    return static_cast<int>((lcg_state_ >> 1) & 0x7FFFFFFFu);
  }
  const std::int32_t v = random_values_[random_next_];
  random_next_ = (random_next_ + 1) % random_values_.size();
  return v;
}

// Back to the state of a library just loaded: no world, no table, the two
// per-turn globals cleared. A board past the caps empties the world.
void Session::reset_library() {
  resetting_ = true;
  init_ptr_fonctions(first_);
  init_ia();
  init_ptr_fonctions(nullptr);
  resetting_ = false;
  TOUR = 0;
  NB_JOUEURS_LICE = 0;
  bound_ = nullptr;
  bound_id_ = -1;
  world_ready_ = false;
  if (map != nullptr || PLAYERS != nullptr || LARGEUR != 0 || HAUTEUR != 0 || NB_JOUEURS != 0) {
    violation("a board past the caps left a world behind (map %p, PLAYERS %p, %d x %d, %d players)",
              static_cast<void*>(map), static_cast<void*>(PLAYERS), HAUTEUR, LARGEUR, NB_JOUEURS);
  }
}

std::int32_t Session::serve(int table, int slot, std::int32_t a, std::int32_t b) {
  if (resetting_) return slot == IA_SLOT_LARGEUR_CARTE ? kMax32 : 0;
  ++calls_;
  ++op_calls_;
  if (bound_ == nullptr) violation("%s called slot %d though no table is bound", op_name_, slot);
  if (table != bound_id_) {
    violation("%s called slot %d of table %d, but table %d is bound", op_name_, slot, table, bound_id_);
  }
  if ((allowed_ & bit(slot)) == 0) violation("%s called slot %d, which it has no use for", op_name_, slot);
  check_arguments(slot, a, b);
  if (slot == IA_SLOT_ALLER_XY) ++op_moves_;
  if (slot == IA_SLOT_POSER_BOMBE) ++op_drops_;

  if (throw_at_ != 0 && calls_ == throw_at_) {
    op_threw_ = true;
    if (throw_kind_ == ThrowKind::kPlainInt) throw 42;
    throw std::runtime_error("the host gave up");
  }

  std::int32_t answer = pick_answer(slot, a, b);
  switch (slot) {
    case IA_SLOT_CONTENU_CASE:
      if (answer > 108 && ++op_bombs_ > kBombBudget) answer = CASE_VIDE;
      break;
    case IA_SLOT_LARGEUR_CARTE:
      if (answer > kCellBudget && answer <= ia::kMaxCells) answer = static_cast<std::int32_t>(kCellBudget);
      init_answers_.width = answer;
      break;
    case IA_SLOT_HAUTEUR_CARTE: {
      const std::int64_t w = init_answers_.width;
      const std::int64_t h = answer;
      const InitAnswers probe{init_answers_.width, answer, 0, 0, 0};
      if (w > 0 && h > 0 && fits_the_caps(probe) && w * h > kCellBudget) {
        answer = static_cast<std::int32_t>(kCellBudget / w);
      } else if (w <= 0 && h > kCellBudget && h <= ia::kMaxCells) {
        // No columns, but the dump still prints three lines per x.
        answer = static_cast<std::int32_t>(kCellBudget);
      }
      init_answers_.height = answer;
      break;
    }
    case IA_SLOT_NOMBRE_JOUEURS:
      if (answer > kPlayerBudget && answer <= ia::kMaxPlayers) answer = kPlayerBudget;
      init_answers_.players = answer;
      break;
    case IA_SLOT_NOMBRE_TOURS: init_answers_.turns = answer; break;
    case IA_SLOT_MON_ID: init_answers_.id = answer; break;
    case IA_SLOT_NOMBRE_JOUEURS_LICE:
      lice_answered_ = true;
      lice_answer_ = answer;
      break;
    case IA_SLOT_TOUR_COURANT:
      turn_answered_ = true;
      turn_answer_ = answer;
      break;
    default: break;
  }
  return answer;
}

std::int32_t Session::pick_answer(int slot, std::int32_t a, std::int32_t b) {
  SlotScript& script = scripts_[static_cast<std::size_t>(slot)];
  if (script.answers.empty()) return 0;
  const auto n = static_cast<std::int64_t>(script.answers.size());
  std::int64_t index = 0;
  if (script.keyed && slot_arity(slot) == 2) {
    index = (std::int64_t{a} + std::int64_t{b} * key_stride_) % n;
  } else if (script.keyed && slot_arity(slot) == 1) {
    index = std::int64_t{a} % n;
  } else {
    index = static_cast<std::int64_t>(script.next);
    script.next = (script.next + 1) % script.answers.size();
  }
  if (index < 0) index += n;
  return script.answers[static_cast<std::size_t>(index)];
}

void Session::check_arguments(int slot, std::int32_t a, std::int32_t b) const {
  const auto on_board = [](std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < HAUTEUR && y < LARGEUR; };
  if (slot_arity(slot) == 2 && !on_board(a, b)) {
    violation("%s called slot %d for (%d, %d), off the %d x %d board", op_name_, slot, a, b, HAUTEUR, LARGEUR);
  }
  if (slot_arity(slot) == 1 && (a < 0 || a >= NB_JOUEURS)) {
    violation("%s called slot %d for player %d of %d", op_name_, slot, a, NB_JOUEURS);
  }
  if (slot == IA_SLOT_PUISSANCE_BOMBE || slot == IA_SLOT_DELAI_BOMBE) {
    const std::int32_t code = map[b][a].contenu;
    if (code <= 108) violation("%s asked slot %d about (%d, %d), which holds code %d, no bomb", op_name_, slot, a, b, code);
  }
  if (slot == IA_SLOT_ALLER_XY || slot == IA_SLOT_DISTANCE || slot == IA_SLOT_POSER_BOMBE) {
    if (ID < 0 || ID >= NB_JOUEURS || PLAYERS == nullptr) {
      violation("%s called slot %d while ID %d names none of %d players", op_name_, slot, ID, NB_JOUEURS);
    }
    const Joueur& own = PLAYERS[ID];
    if (!on_board(own.x, own.y)) {
      violation("%s called slot %d while the own player is at (%d, %d), off the board", op_name_, slot, own.x, own.y);
    }
  }
}

std::int32_t Session::call_entry_point(Operation op) {
  switch (op) {
    case Operation::kBindFirstTable: init_ptr_fonctions(first_); return 0;
    case Operation::kBindSecondTable: init_ptr_fonctions(second_); return 0;
    case Operation::kBindNull: init_ptr_fonctions(nullptr); return 0;
    case Operation::kInitIa: init_ia(); return 0;
    case Operation::kTour: return tour();
    case Operation::kParseMap: parse_map(); return 0;
    case Operation::kDrawMap: draw_map(); return 0;
    case Operation::kFuite: return fuite();
    case Operation::kBonus: return bonus();
    case Operation::kSimulBombe: return simul_bombe();
    case Operation::kCount: break;
  }
  return 0;
}

void Session::run(Operation op) {
  op_name_ = operation_name(op);
  switch (op) {
    case Operation::kInitIa: allowed_ = kInitSlots; break;
    case Operation::kTour: allowed_ = kTourSlots; break;
    case Operation::kParseMap: allowed_ = kRefreshSlots; break;
    case Operation::kFuite:
    case Operation::kBonus: allowed_ = kMoveSlots; break;
    case Operation::kSimulBombe: allowed_ = kAttackSlots; break;
    default: allowed_ = 0; break;
  }
  op_calls_ = op_moves_ = op_drops_ = op_bombs_ = 0;
  op_threw_ = false;
  init_answers_ = InitAnswers{};
  lice_answered_ = turn_answered_ = false;
  std::fflush(trace_sink());
#ifdef IA_FUZZ_COUNTS_TRACE
  trace_bytes = 0;
#endif
  // The dump needs only a world; everything else also needs a table.
  const bool inert = op == Operation::kDrawMap ? !world_ready_ : bound_ == nullptr || !world_ready_;
  const WorldSnapshot before = WorldSnapshot::now();

  std::int32_t result = 0;
  try {
    result = call_entry_point(op);
  } catch (...) {
    violation("an exception came out of %s", op_name_);
  }
  std::fflush(trace_sink());

  if (op == Operation::kBindFirstTable) {
    bound_ = first_;
    bound_id_ = 0;
  } else if (op == Operation::kBindSecondTable) {
    bound_ = second_;
    bound_id_ = 1;
  } else if (op == Operation::kBindNull) {
    bound_ = nullptr;
    bound_id_ = -1;
  }
  if (ptr_fonctions != bound_) violation("after %s, ptr_fonctions is not the table the host bound", op_name_);

  if (op != Operation::kInitIa) check_result(op, result, inert);
  check_world_after(op, before);
  check_arrays();
}

void Session::check_result(Operation op, std::int32_t result, bool inert) const {
  if (inert) {
    if (op_calls_ != 0) violation("%s called the host %d times without a table and a world", op_name_, op_calls_);
    if (result != 0) violation("%s returned %d without a table and a world", op_name_, result);
#ifdef IA_FUZZ_COUNTS_TRACE
    if (trace_bytes != 0) violation("%s printed %zu bytes without a world", op_name_, trace_bytes);
#endif
    return;
  }
  if (op_threw_) {
    if (result != 0) violation("%s returned %d after the host threw", op_name_, result);
    return;
  }
  const bool moves_seen = entry_present(IA_SLOT_ALLER_XY);
  const bool drops_seen = entry_present(IA_SLOT_POSER_BOMBE);
  switch (op) {
    case Operation::kTour:
      if (result != 0 && result != 1) violation("tour returned %d", result);
      if (op_moves_ > 4 || op_drops_ > 1) violation("tour ordered %d moves and %d drops", op_moves_, op_drops_);
      break;
    case Operation::kFuite:
      if (result < 0 || result > 2) violation("fuite returned %d", result);
      if (moves_seen && op_moves_ != (result == 1 ? 1 : 0)) violation("fuite returned %d after %d moves", result, op_moves_);
      break;
    case Operation::kBonus:
      if (result != 0 && result != 1) violation("bonus returned %d", result);
      if (moves_seen && op_moves_ != result) violation("bonus returned %d after %d moves", result, op_moves_);
      break;
    case Operation::kSimulBombe:
      if (result != 0 && result != 1) violation("simul_bombe returned %d", result);
      if (moves_seen && op_moves_ != result) violation("simul_bombe returned %d after %d moves", result, op_moves_);
      if (drops_seen && op_drops_ != result) violation("simul_bombe returned %d after %d drops", result, op_drops_);
      break;
    default: break;
  }
  if (turn_answered_ && TOUR != turn_answer_) violation("TOUR is %d, the host said %d", TOUR, turn_answer_);
  if (lice_answered_ && NB_JOUEURS_LICE != lice_answer_) {
    violation("NB_JOUEURS_LICE is %d, the host said %d", NB_JOUEURS_LICE, lice_answer_);
  }
}

void Session::check_world_after(Operation op, const WorldSnapshot& before) {
  const WorldSnapshot after = WorldSnapshot::now();
  // Only a completed init_ia may replace the world; one that had no table
  // or whose host threw leaves the previous world as it was.
  if (op != Operation::kInitIa || bound_ == nullptr || op_threw_) {
    if (!after.same_arrays_and_sizes(before)) violation("%s replaced or resized the world", op_name_);
    return;
  }
  const InitAnswers& a = init_answers_;
  if (ID != a.id || NB_TOURS != a.turns) {
    violation("init_ia stored ID %d and NB_TOURS %d, the host said %d and %d", ID, NB_TOURS, a.id, a.turns);
  }
  if (!fits_the_caps(a)) {
    if (map != nullptr || PLAYERS != nullptr || LARGEUR != 0 || HAUTEUR != 0 || NB_JOUEURS != 0) {
      violation("init_ia for %d x %d with %d players is past the caps but left a world (%d x %d, %d players)",
                a.height, a.width, a.players, HAUTEUR, LARGEUR, NB_JOUEURS);
    }
    world_ready_ = false;
    return;
  }
  if (LARGEUR != a.width || HAUTEUR != a.height || NB_JOUEURS != a.players) {
    violation("init_ia built %d x %d with %d players, the host said %d x %d with %d", HAUTEUR, LARGEUR, NB_JOUEURS,
              a.height, a.width, a.players);
  }
  check_arrays();
  for (std::int32_t y = 0; y < LARGEUR && HAUTEUR > 0; ++y) {
    for (std::int32_t x = 0; x < HAUTEUR; ++x) {
      if (map[y][x].boom != 0) violation("a new cell (%d, %d) has danger %d", x, y, map[y][x].boom);
    }
  }
  for (std::int32_t i = 0; i < NB_JOUEURS; ++i) {
    if (PLAYERS[i].puissance != ia::kNewPlayerPower) violation("new player %d has power %d", i, PLAYERS[i].puissance);
  }
  world_ready_ = true;
  key_stride_ = HAUTEUR > 0 ? HAUTEUR : 1;
}

void Session::check_arrays() const {
  if (LARGEUR > 0) {
    expect_addressable(map, std::int64_t{LARGEUR} * std::int64_t{sizeof(Case*)}, "map", 0);
    if (HAUTEUR > 0) {
      for (std::int32_t y = 0; y < LARGEUR; ++y) {
        expect_addressable(map[y], std::int64_t{HAUTEUR} * std::int64_t{sizeof(Case)}, "column", y);
      }
    }
  }
  if (NB_JOUEURS > 0) {
    expect_addressable(PLAYERS, std::int64_t{NB_JOUEURS} * std::int64_t{sizeof(Joueur)}, "PLAYERS", 0);
  }
}

int session_random() { return active->next_random(); }
void session_seed(unsigned int) {}
long long session_clock() { return 0; }

}  // namespace

void run_hostile_session(const std::uint8_t* data, std::size_t size) {
  // The session's generator and trace stream, for this input only: a test
  // program may replay inputs between other tests.
  const ia::RandomSource previous_random = ia::set_random_source({session_random, session_seed, session_clock});
  std::FILE* const previous_stream = ia::trace::set_stream(trace_sink());
  Session session(data, size);
  active = &session;
  session.play();
  active = nullptr;
  ia::trace::set_stream(previous_stream);
  ia::set_random_source(previous_random);
}

}  // namespace ia_fuzz
