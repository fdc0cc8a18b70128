/*
 * Holds the checks the session applies. check_arguments runs on every served call, check_result
 * and check_world_after run after each entry point, check_arrays runs after those and after a
 * completed init_ia, and check_no_world runs after each reset. The checks read the library's
 * exported globals directly and compare them with what the OperationRecord noted. Each failure
 * goes to violation and ends the run with a message. check_world_after also updates the
 * ExpectedWorld that the session uses for key strides and inert operations.
 */
#include "invariants.h"

#include "host/world_state.h"
#include "size_budget.h"
#include "trace_sink.h"
#include "violation.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports ASan through __has_feature and GCC through __SANITIZE_ADDRESS__; either one
// enables the exact region check.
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

// A region of zero or negative size passes. With ASan, the check reports the offset of the first
// poisoned byte in the claimed region. Without ASan, it only touches the first and last bytes
// through a volatile pointer, so the reads are kept, and a bad pointer faults there.
void expect_addressable(const void* start, std::int64_t bytes, const char* what, std::int64_t index) {
  if (bytes <= 0) return;
  if (start == nullptr)
    violation("%s %lld is null but claims %lld bytes", what, static_cast<long long>(index),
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

// Any one sign counts as a world, so a half-emptied one still counts, for example map null but
// LARGEUR left at 8.
bool holds_a_world() { return map != nullptr || PLAYERS != nullptr || LARGEUR != 0 || HAUTEUR != 0 || NB_JOUEURS != 0; }

}  // namespace

void check_arguments(const OperationRecord& record, int slot, std::int32_t a, std::int32_t b) {
  const char* const op = record.name;
  // x is bounded by HAUTEUR and y by LARGEUR, matching map[y][x]: LARGEUR columns of HAUTEUR cells
  // each, as check_arrays lays out.
  const auto on_board = [](std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < HAUTEUR && y < LARGEUR; };
  if (slot_arity(slot) == 2 && !on_board(a, b)) {
    violation("%s called slot %d for (%d, %d), off the %d x %d board", op, slot, a, b, HAUTEUR, LARGEUR);
  }
  if (slot_arity(slot) == 1 && (a < 0 || a >= NB_JOUEURS)) {
    violation("%s called slot %d for player %d of %d", op, slot, a, NB_JOUEURS);
  }
  if (slot == IA_SLOT_PUISSANCE_BOMBE || slot == IA_SLOT_DELAI_BOMBE) {
    // Reads the cell as map[b][a], the same layout on_board uses. Codes at or below CASE_FEU count
    // as no bomb.
    const std::int32_t code = map[b][a].contenu;
    if (code <= CASE_FEU) {
      violation("%s asked slot %d about (%d, %d), which holds code %d, no bomb", op, slot, a, b, code);
    }
  }
  // Moving, measuring distance and dropping all need the own player: ID must index PLAYERS, and
  // that player's position must be on the board.
  if (slot == IA_SLOT_ALLER_XY || slot == IA_SLOT_DISTANCE || slot == IA_SLOT_POSER_BOMBE) {
    if (ID < 0 || ID >= NB_JOUEURS || PLAYERS == nullptr) {
      violation("%s called slot %d while ID %d names none of %d players", op, slot, ID, NB_JOUEURS);
    }
    const Joueur& own = PLAYERS[ID];
    if (!on_board(own.x, own.y)) {
      violation("%s called slot %d while the own player is at (%d, %d), off the board", op, slot, own.x, own.y);
    }
  }
}

namespace {

// An operation without a table and a world does nothing.
void check_inert_result(const OperationRecord& record, std::int32_t result) {
  const char* const name = record.name;
  if (record.calls != 0) violation("%s called the host %d times without a table and a world", name, record.calls);
  if (result != 0) violation("%s returned %d without a table and a world", name, result);
  // Printed bytes are judged only when the trace sink counts them; otherwise this part of the
  // check is skipped.
  if (trace_is_counted() && trace_bytes() != 0) {
    violation("%s printed %lu bytes without a world", name, static_cast<unsigned long>(trace_bytes()));
  }
}

// Each decision returns one of its documented results.
void check_result_range(Operation op, std::int32_t result) {
  switch (op) {
    case Operation::kTour:
      if (result != 0 && result != 1) violation("tour returned %d", result);
      break;
    case Operation::kFuite:
      if (result < 0 || result > 2) violation("fuite returned %d", result);
      break;
    case Operation::kBonus:
      if (result != 0 && result != 1) violation("bonus returned %d", result);
      break;
    case Operation::kSimulBombe:
      if (result != 0 && result != 1) violation("simul_bombe returned %d", result);
      break;
    default:
      break;
  }
}

// The result of each decision agrees with the moves and drops it ordered.
void check_decision_result(const OperationRecord& record, Operation op, std::int32_t result, const HostTables& tables) {
  check_result_range(op, result);
  const int moves = record.moves;
  const int drops = record.drops;
  // The move and drop counts are compared with the result only when the bound table has those
  // entries.
  const bool moves_seen = tables.entry_present(IA_SLOT_ALLER_XY);
  const bool drops_seen = tables.entry_present(IA_SLOT_POSER_BOMBE);
  switch (op) {
    case Operation::kTour:
      if (moves > 4 || drops > 1) violation("tour ordered %d moves and %d drops", moves, drops);
      break;
    case Operation::kFuite:
      // fuite returning 1 requires exactly one move; returning 0 or 2 requires none.
      if (moves_seen && moves != (result == 1 ? 1 : 0)) violation("fuite returned %d after %d moves", result, moves);
      break;
    case Operation::kBonus:
      // bonus returning 1 after 1 move passes, while returning 1 after 0 moves fails.
      if (moves_seen && moves != result) violation("bonus returned %d after %d moves", result, moves);
      break;
    case Operation::kSimulBombe:
      if (moves_seen && moves != result) violation("simul_bombe returned %d after %d moves", result, moves);
      if (drops_seen && drops != result) violation("simul_bombe returned %d after %d drops", result, drops);
      break;
    default:
      break;
  }
}

}  // namespace

void check_result(const OperationRecord& record, Operation op, std::int32_t result, bool inert,
                  const HostTables& tables) {
  if (inert) {
    check_inert_result(record, result);
    return;
  }
  // Once the host has thrown, the routine must return 0. The range, move and global checks are
  // skipped, because the call was cut short.
  if (record.threw) {
    if (result != 0) violation("%s returned %d after the host threw", record.name, result);
    return;
  }
  check_decision_result(record, op, result, tables);
  // These globals are compared only if the host was asked for them during this operation.
  if (record.turn_answered && TOUR != record.turn) violation("TOUR is %d, the host said %d", TOUR, record.turn);
  if (record.lice_answered && NB_JOUEURS_LICE != record.lice) {
    violation("NB_JOUEURS_LICE is %d, the host said %d", NB_JOUEURS_LICE, record.lice);
  }
}

void check_world_after(const OperationRecord& record, Operation op, const WorldSnapshot& before,
                       const HostTables& tables, ExpectedWorld& expected) {
  const WorldSnapshot after = WorldSnapshot::now();
  // Only a completed init_ia may replace the world; one that had no table
  // or whose host threw leaves the previous world as it was.
  if (op != Operation::kInitIa || tables.bound() == nullptr || record.threw) {
    if (!after.same_arrays_and_sizes(before)) violation("%s replaced or resized the world", record.name);
    return;
  }
  const InitAnswers& a = record.init;
  if (ID != a.id || NB_TOURS != a.turns) {
    violation("init_ia stored ID %d and NB_TOURS %d, the host said %d and %d", ID, NB_TOURS, a.id, a.turns);
  }
  // Past the caps, no world may remain, and expected.ready turns false, so later operations other
  // than the table bindings are inert.
  if (!fits_the_caps(a)) {
    if (holds_a_world()) {
      violation("init_ia for %d x %d with %d players is past the caps but left a world (%d x %d, %d players)", a.height,
                a.width, a.players, HAUTEUR, LARGEUR, NB_JOUEURS);
    }
    expected.ready = false;
    return;
  }
  if (LARGEUR != a.width || HAUTEUR != a.height || NB_JOUEURS != a.players) {
    violation("init_ia built %d x %d with %d players, the host said %d x %d with %d", HAUTEUR, LARGEUR, NB_JOUEURS,
              a.height, a.width, a.players);
  }
  check_arrays();
  // Every cell of a fresh world must have danger 0.
  for (std::int32_t y = 0; y < LARGEUR && HAUTEUR > 0; ++y) {
    for (std::int32_t x = 0; x < HAUTEUR; ++x) {
      if (map[y][x].boom != 0) violation("a new cell (%d, %d) has danger %d", x, y, map[y][x].boom);
    }
  }
  for (std::int32_t i = 0; i < NB_JOUEURS; ++i) {
    if (PLAYERS[i].puissance != ia::kNewPlayerPower) violation("new player %d has power %d", i, PLAYERS[i].puissance);
  }
  expected.ready = true;
  // Keys cells as x + y * HAUTEUR: with HAUTEUR 12, cell (3, 2) keys 27. A zero height falls back
  // to a stride of 1.
  expected.key_stride = HAUTEUR > 0 ? HAUTEUR : 1;
}

void check_arrays() {
  if (LARGEUR > 0) {
    // map holds LARGEUR column pointers, each to HAUTEUR cells. Sizes are computed in 64 bits so
    // that a claimed size near kMax32 cannot wrap before the check.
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

// Passes only when all five signs of a world are cleared: both pointers null and all three sizes
// 0.
void check_no_world(const char* when) {
  if (holds_a_world()) {
    violation("%s left a world behind (map %p, PLAYERS %p, %d x %d, %d players)", when, static_cast<void*>(map),
              static_cast<void*>(PLAYERS), HAUTEUR, LARGEUR, NB_JOUEURS);
  }
}

}  // namespace ia_fuzz
