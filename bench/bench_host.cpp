/*
 * Serves the bench player from one global board and three service tables built on first use: the
 * plain answers, the mixed answers, and recording entries that report each call to an observer and
 * then forward it to an answering table. A board must be laid out with set_up_board or
 * set_up_mixed_board before any table is called, because the answers read the_board without bounds
 * tests. The recording entries all share one observer and one answering table, set by
 * recording_table, so only one recording can be active at a time. The random source is replaced by
 * a small generator that restart_random rewinds before each measured call.
 */
#include "bench_host.h"

#include <cstdlib>
#include <iterator>
#include <utility>

#include "host/random_source.h"
#include "host/service_catalog.h"

namespace ia_bench {
namespace {

// The board every answer reads; set_up_board replaces it whole.
BenchBoard the_board;
// Set by recording_table; the recording entries call it without testing it, so it must be set
// before the recording table is used.
CallObserver* observer = nullptr;

// A player's cell takes precedence and gives the player's index (0 to 3). Otherwise bombs go where
// x + 3y is a multiple of 8, then walls on odd-odd cells, then bonuses where 5x + 3y is a multiple
// of 13. The bomb test comes first, so (5,1) holds a bomb, not a wall: 5 + 3 = 8.
std::int32_t code_at(const BenchBoard& b, std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; i < kPlayerCount; ++i) {
    if (b.players[i].x == x && b.players[i].y == y) return i;
  }
  if ((x + 3 * y) % 8 == 0) return CASE_BOMBE;
  if (x % 2 == 1 && y % 2 == 1) return CASE_MUR;
  if ((5 * x + 3 * y) % 13 == 0) return CASE_BONUS_BOMBE + (x + y) % 3;
  return CASE_VIDE;
}

// The answers, named as the services. No bounds test: the player asks only
// about cells on the board, and a test here would weigh on the floor as
// much as on the player.
namespace answers {
using namespace ia::services::zero_answers;

// Uses the same x + y * side index that set_up_board filled.
std::int32_t contenu_case(std::int32_t x, std::int32_t y) {
  const std::int32_t cell = x + y * the_board.side;
  return the_board.codes[static_cast<std::size_t>(cell)];
}
std::int32_t aller_xy(std::int32_t, std::int32_t) { return 1; }
// Manhattan distance from player 0, with walls ignored: (5,4) seen from (3,2) gives 2 + 2 = 4.
std::int32_t distance(std::int32_t x, std::int32_t y) {
  const BenchPlayer& own = the_board.players[0];
  return std::abs(x - own.x) + std::abs(y - own.y);
}
std::int32_t puissance_bombe(std::int32_t, std::int32_t) { return kBombPower; }
std::int32_t delai_bombe(std::int32_t, std::int32_t) { return kBombDelay; }
std::int32_t peut_poser_bombe() { return 1; }
std::int32_t poser_bombe() { return 1; }
std::int32_t mon_id() { return 0; }
std::int32_t nombre_joueurs() { return kPlayerCount; }
std::int32_t nombre_joueurs_lice() { return kPlayerCount; }
std::int32_t nombre_tours() { return 1000; }
std::int32_t tour_courant() { return 1; }
std::int32_t largeur_carte() { return the_board.side; }
std::int32_t hauteur_carte() { return the_board.side; }
std::int32_t deplacements_restants() { return kMovesPerTurn; }
// p is an unchecked index and must lie in 0..kPlayerCount-1.
std::int32_t position_x(std::int32_t p) { return the_board.players[p].x; }
std::int32_t position_y(std::int32_t p) { return the_board.players[p].y; }
std::int32_t puissance_joueur(std::int32_t) { return kBombPower; }
std::int32_t info_joueur_a(std::int32_t) { return 1; }
std::int32_t info_joueur_b(std::int32_t) { return 1; }

}  // namespace answers

// Fills the slots the services leave unused. It is also every plain and mixed slot's value before
// the fill macro runs.
std::int32_t unused_slot() { return 0; }

// The mixed host: the same board cells shifted at each refresh, delays that
// give negative, zero and two-digit levels, and powers, distances and
// counts of moves that change from one query to the next. Every other
// service answers as the plain host.
std::uint32_t mixed_queries = 0;
std::int32_t mixed_generation = 0;

namespace mixed_answers {
using namespace answers;

// A query of (0,0), the scan's first cell, starts a new generation. Each generation shifts every
// cell's read 13 places on, wrapping around the board. On a side of 16 (256 cells), cell (2,0)
// reads index 15 in generation 1 and index (2 + 260) % 256 = 6 in generation 20.
std::int32_t contenu_case(std::int32_t x, std::int32_t y) {
  if (x == 0 && y == 0) ++mixed_generation;
  const auto size = the_board.codes.size();
  const auto index = static_cast<std::size_t>(x + y * the_board.side) + static_cast<std::size_t>(mixed_generation) * 13;
  return the_board.codes[index % size];
}
// The index is (7x + 3y) mod 10, so (1,1) takes the first entry. The smallest int32 is spelled
// -2147483647 - 1 because 2147483648 does not fit an int.
std::int32_t delai_bombe(std::int32_t x, std::int32_t y) {
  constexpr std::int32_t kDelays[] = {2, 5, 7, 0, -20, 3, 1, -2147483647 - 1, 4, 9};
  return kDelays[static_cast<std::size_t>(x * 7 + y * 3) % std::size(kDelays)];
}
// The counter is pre-incremented and shared with the other mixed services. The result is (n * 5
// mod 13) - 2, which lies in -2..10; with n = 1 it is 3.
std::int32_t puissance_bombe(std::int32_t, std::int32_t) {
  return static_cast<std::int32_t>(++mixed_queries * 5 % 13) - 2;
}
std::int32_t distance(std::int32_t x, std::int32_t y) {
  // When x is a multiple of 3, the answer is 0 and the counter does not move. Otherwise the plain
  // distance is reduced by 0 or 1, depending on the shared counter's parity.
  return x % 3 == 0 ? 0 : answers::distance(x, y) - static_cast<std::int32_t>(++mixed_queries % 2);
}
// Ranges over 1..4.
std::int32_t deplacements_restants() { return static_cast<std::int32_t>(++mixed_queries % 4) + 1; }
// Answers 0 on every fifth counter value and 1 otherwise.
std::int32_t peut_poser_bombe() { return static_cast<std::int32_t>(++mixed_queries % 5 != 0); }

}  // namespace mixed_answers

// The recording entries: report, then answer through the answering table.
ia_service* answering = nullptr;

// Each slot is a template argument, so each slot gets its own plain function; a table entry cannot
// carry state.
template <ia_slot Slot>
std::int32_t observed0() {
  observer->on_call(Slot, 0, 0, 0);
  return reinterpret_cast<ia_service0>(answering[Slot])();
}
template <ia_slot Slot>
std::int32_t observed1(std::int32_t a) {
  observer->on_call(Slot, 1, a, 0);
  return reinterpret_cast<ia_service1>(answering[Slot])(a);
}
template <ia_slot Slot>
std::int32_t observed2(std::int32_t a, std::int32_t b) {
  observer->on_call(Slot, 2, a, b);
  return reinterpret_cast<ia_service2>(answering[Slot])(a, b);
}

// Picks at compile time the entry whose shape matches the slot's arity. It stores it as the
// generic ia_service, so a caller must cast it back to that shape.
template <ia_slot Slot>
ia_service observed_entry() {
  if constexpr (ia::services::arity(Slot) == 0) {
    return reinterpret_cast<ia_service>(&observed0<Slot>);
  } else if constexpr (ia::services::arity(Slot) == 1) {
    return reinterpret_cast<ia_service>(&observed1<Slot>);
  } else {
    return reinterpret_cast<ia_service>(&observed2<Slot>);
  }
}

// A fold over every slot index: used slots get their observed entry and unused slots get
// unused_slot.
template <std::size_t... Slots>
void fill_recording(ia_service* table, std::index_sequence<Slots...>) {
  ((table[Slots] = ia::services::is_used(Slots) ? observed_entry<static_cast<ia_slot>(Slots)>()
                                                : reinterpret_cast<ia_service>(&unused_slot)),
   ...);
}

struct Tables {
  ia_service plain[IA_SERVICE_TABLE_SIZE];
  ia_service mixed[IA_SERVICE_TABLE_SIZE];
  ia_service recording[IA_SERVICE_TABLE_SIZE];

  Tables() {
    for (int i = 0; i < IA_SERVICE_TABLE_SIZE; ++i) plain[i] = mixed[i] = reinterpret_cast<ia_service>(&unused_slot);
    IA_FILL_SERVICE_TABLE(plain, answers);
    IA_FILL_SERVICE_TABLE(mixed, mixed_answers);
    fill_recording(recording, std::make_index_sequence<IA_SERVICE_TABLE_SIZE>{});
  }
};

// A function-local static, built on the first call. The recording entries read observer and
// answering at each call, so later recording_table calls need no rebuild.
Tables& tables() {
  static Tables instance;
  return instance;
}

// A linear congruential generator with the classic 15-bit output.
std::uint32_t random_state = 1;
constexpr std::uint32_t kRandomSeed = 20240601u;

// Unsigned arithmetic wraps the state mod 2^32. The result takes bits 16 to 30, which gives
// 0..32767.
int next_value() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) & 0x7fffu);
}
// Seeding is ignored so the player cannot move the sequence off the one restart_random sets; the
// clock always reads 0.
void seed_ignored(unsigned int) {}
long long fixed_clock() { return 0; }

}  // namespace

// Keeps the plain board's size and player positions, then overwrites every cell code, player cells
// included. The codes are drawn from kCodes by a fixed-seed generator, so each call gives the same
// layout.
void set_up_mixed_board(std::int32_t side) {
  set_up_board(side);
  constexpr std::int32_t kCodes[] = {-1,
                                     0,
                                     1,
                                     3,
                                     5,
                                     9,
                                     10,
                                     50,
                                     99,
                                     CASE_VIDE,
                                     CASE_VIDE,
                                     CASE_VIDE,
                                     CASE_VIDE,
                                     CASE_MUR,
                                     CASE_BLOC,
                                     103,
                                     CASE_BONUS_BOMBE,
                                     CASE_BONUS_PUISSANCE,
                                     CASE_BONUS_DEPLACEMENT,
                                     107,
                                     CASE_FEU,
                                     CASE_BOMBE,
                                     CASE_BOMBE,
                                     CASE_BOMBE_JOUEUR,
                                     111,
                                     120};
  // Takes bits 8 and up of the state, modulo the 26 codes.
  std::uint32_t state = 7;
  for (auto& code : the_board.codes) {
    state = state * 1664525u + 1013904223u;
    code = kCodes[(state >> 8) % std::size(kCodes)];
  }
  // Resets the shared counters so the mixed answers replay identically after each set-up.
  mixed_queries = 0;
  mixed_generation = 0;
}

// The players are placed before the cells are filled, because code_at tests their positions. The
// board is built apart and then moved in, replacing the_board in one step.
void set_up_board(std::int32_t side) {
  BenchBoard b;
  b.side = side;
  b.players[0] = {3, 2};  // on the X+ ray of the bomb at (2, 2)
  b.players[1] = {side - 3, 2};
  b.players[2] = {2, side - 3};
  b.players[3] = {side - 3, side - 3};
  // side * side is computed in size_t, away from int arithmetic.
  b.codes.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) {
      const std::int32_t cell = x + y * side;
      b.codes[static_cast<std::size_t>(cell)] = code_at(b, x, y);
    }
  }
  the_board = std::move(b);
}

const BenchBoard& board() { return the_board; }

ia_service* host_table() { return tables().plain; }

ia_service* mixed_host_table() { return tables().mixed; }

// Both pointers are global, and the returned table is shared, so a later call redirects every
// recording entry. Each used slot forwards through `answers`, so that table must be complete.
ia_service* recording_table(CallObserver* call_observer, ia_service* answers) {
  observer = call_observer;
  answering = answers;
  return tables().recording;
}

int slot_arity(int slot) { return ia::services::arity(slot); }

// Installs next_value as the draw, ignores seeding and sets a clock that is always zero.
void install_deterministic_random() { ia::set_random_source({next_value, seed_ignored, fixed_clock}); }

void restart_random() { random_state = kRandomSeed; }

}  // namespace ia_bench
