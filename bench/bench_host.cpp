#include "bench_host.h"

#include <cstdlib>
#include <iterator>

#include "host/random_source.h"

namespace ia_bench {
namespace {

BenchBoard the_board;
CallObserver* observer = nullptr;

std::int32_t code_at(const BenchBoard& b, std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; i < kPlayerCount; ++i) {
    if (b.players[i].x == x && b.players[i].y == y) return i;
  }
  if ((x + 3 * y) % 8 == 0) return CASE_BOMBE;
  if (x % 2 == 1 && y % 2 == 1) return CASE_MUR;
  if ((5 * x + 3 * y) % 13 == 0) return 104 + (x + y) % 3;
  return CASE_VIDE;
}

// The answers. No bounds test: the player asks only about cells on the
// board, and a test here would weigh on the floor as much as on the player.
std::int32_t contenu_case(std::int32_t x, std::int32_t y) {
  return the_board.codes[static_cast<std::size_t>(x + y * the_board.side)];
}
std::int32_t aller_xy(std::int32_t, std::int32_t) { return 1; }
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
std::int32_t position_x(std::int32_t p) { return the_board.players[p].x; }
std::int32_t position_y(std::int32_t p) { return the_board.players[p].y; }
std::int32_t puissance_joueur(std::int32_t) { return kBombPower; }
std::int32_t info_joueur_a(std::int32_t) { return 1; }
std::int32_t info_joueur_b(std::int32_t) { return 1; }
std::int32_t unused_slot() { return 0; }

template <class Fn>
ia_service as_entry(Fn fn) {
  return reinterpret_cast<ia_service>(fn);
}

// The mixed host: the same board cells shifted at each refresh, delays that
// give negative, zero and two-digit levels, and powers, distances and
// counts of moves that change from one query to the next.
std::uint32_t mixed_queries = 0;
std::int32_t mixed_generation = 0;

std::int32_t mixed_contenu_case(std::int32_t x, std::int32_t y) {
  if (x == 0 && y == 0) ++mixed_generation;
  const auto size = the_board.codes.size();
  const auto index = static_cast<std::size_t>(x + y * the_board.side) + static_cast<std::size_t>(mixed_generation) * 13;
  return the_board.codes[index % size];
}
std::int32_t mixed_delai_bombe(std::int32_t x, std::int32_t y) {
  constexpr std::int32_t kDelays[] = {2, 5, 7, 0, -20, 3, 1, -2147483647 - 1, 4, 9};
  return kDelays[static_cast<std::size_t>(x * 7 + y * 3) % std::size(kDelays)];
}
std::int32_t mixed_puissance_bombe(std::int32_t, std::int32_t) {
  return static_cast<std::int32_t>(++mixed_queries * 5 % 13) - 2;
}
std::int32_t mixed_distance(std::int32_t x, std::int32_t y) {
  return x % 3 == 0 ? 0 : distance(x, y) - static_cast<std::int32_t>(++mixed_queries % 2);
}
std::int32_t mixed_deplacements_restants() { return static_cast<std::int32_t>(++mixed_queries % 4) + 1; }
std::int32_t mixed_peut_poser_bombe() { return static_cast<std::int32_t>(++mixed_queries % 5 != 0); }

// The recording entries: report, then answer through the answering table.
ia_service* answering = nullptr;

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

struct Tables {
  ia_service plain[IA_SERVICE_TABLE_SIZE];
  ia_service mixed[IA_SERVICE_TABLE_SIZE];
  ia_service recording[IA_SERVICE_TABLE_SIZE];
  int arity[IA_SERVICE_TABLE_SIZE];

  template <ia_slot Slot, std::int32_t (*Answer)()>
  void add0() {
    plain[Slot] = mixed[Slot] = as_entry(Answer);
    recording[Slot] = as_entry(&observed0<Slot>);
    arity[Slot] = 0;
  }
  template <ia_slot Slot, std::int32_t (*Answer)(std::int32_t)>
  void add1() {
    plain[Slot] = mixed[Slot] = as_entry(Answer);
    recording[Slot] = as_entry(&observed1<Slot>);
    arity[Slot] = 1;
  }
  template <ia_slot Slot, std::int32_t (*Answer)(std::int32_t, std::int32_t)>
  void add2() {
    plain[Slot] = mixed[Slot] = as_entry(Answer);
    recording[Slot] = as_entry(&observed2<Slot>);
    arity[Slot] = 2;
  }

  Tables() {
    for (int i = 0; i < IA_SERVICE_TABLE_SIZE; ++i) {
      plain[i] = mixed[i] = recording[i] = as_entry(&unused_slot);
      arity[i] = -1;
    }
    add2<IA_SLOT_CONTENU_CASE, contenu_case>();
    add2<IA_SLOT_ALLER_XY, aller_xy>();
    add2<IA_SLOT_DISTANCE, distance>();
    add2<IA_SLOT_PUISSANCE_BOMBE, puissance_bombe>();
    add2<IA_SLOT_DELAI_BOMBE, delai_bombe>();
    add0<IA_SLOT_PEUT_POSER_BOMBE, peut_poser_bombe>();
    add0<IA_SLOT_POSER_BOMBE, poser_bombe>();
    add0<IA_SLOT_MON_ID, mon_id>();
    add0<IA_SLOT_NOMBRE_JOUEURS, nombre_joueurs>();
    add0<IA_SLOT_NOMBRE_JOUEURS_LICE, nombre_joueurs_lice>();
    add0<IA_SLOT_NOMBRE_TOURS, nombre_tours>();
    add0<IA_SLOT_TOUR_COURANT, tour_courant>();
    add0<IA_SLOT_LARGEUR_CARTE, largeur_carte>();
    add0<IA_SLOT_HAUTEUR_CARTE, hauteur_carte>();
    add0<IA_SLOT_DEPLACEMENTS_RESTANTS, deplacements_restants>();
    add1<IA_SLOT_POSITION_X, position_x>();
    add1<IA_SLOT_POSITION_Y, position_y>();
    add1<IA_SLOT_PUISSANCE_JOUEUR, puissance_joueur>();
    add1<IA_SLOT_INFO_JOUEUR_A, info_joueur_a>();
    add1<IA_SLOT_INFO_JOUEUR_B, info_joueur_b>();
    mixed[IA_SLOT_CONTENU_CASE] = as_entry(&mixed_contenu_case);
    mixed[IA_SLOT_DELAI_BOMBE] = as_entry(&mixed_delai_bombe);
    mixed[IA_SLOT_PUISSANCE_BOMBE] = as_entry(&mixed_puissance_bombe);
    mixed[IA_SLOT_DISTANCE] = as_entry(&mixed_distance);
    mixed[IA_SLOT_DEPLACEMENTS_RESTANTS] = as_entry(&mixed_deplacements_restants);
    mixed[IA_SLOT_PEUT_POSER_BOMBE] = as_entry(&mixed_peut_poser_bombe);
  }
};

Tables& tables() {
  static Tables instance;
  return instance;
}

// A linear congruential generator with the classic 15-bit output.
std::uint32_t random_state = 1;
constexpr std::uint32_t kRandomSeed = 20240601u;

int next_value() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) & 0x7fffu);
}
void seed_ignored(unsigned int) {}
long long fixed_clock() { return 0; }

}  // namespace

void set_up_mixed_board(std::int32_t side) {
  set_up_board(side);
  constexpr std::int32_t kCodes[] = {-1, 0, 1, 3, 5, 9, 10, 50, 99, 100, 100, 100, 100, 101, 102,
                                     103, 104, 105, 106, 107, 108, 109, 109, 110, 111, 120};
  std::uint32_t state = 7;
  for (auto& code : the_board.codes) {
    state = state * 1664525u + 1013904223u;
    code = kCodes[(state >> 8) % std::size(kCodes)];
  }
  mixed_queries = 0;
  mixed_generation = 0;
}

void set_up_board(std::int32_t side) {
  BenchBoard b;
  b.side = side;
  b.players[0] = {3, 2};  // on the X+ ray of the bomb at (2, 2)
  b.players[1] = {side - 3, 2};
  b.players[2] = {2, side - 3};
  b.players[3] = {side - 3, side - 3};
  b.codes.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (std::int32_t y = 0; y < side; ++y) {
    for (std::int32_t x = 0; x < side; ++x) b.codes[static_cast<std::size_t>(x + y * side)] = code_at(b, x, y);
  }
  the_board = std::move(b);
}

const BenchBoard& board() { return the_board; }

ia_service* host_table() { return tables().plain; }

ia_service* mixed_host_table() { return tables().mixed; }

ia_service* recording_table(CallObserver* call_observer, ia_service* answers) {
  observer = call_observer;
  answering = answers;
  return tables().recording;
}

int slot_arity(int slot) { return slot >= 0 && slot < IA_SERVICE_TABLE_SIZE ? tables().arity[slot] : -1; }

void install_deterministic_random() { ia::set_random_source({next_value, seed_ignored, fixed_clock}); }

void restart_random() { random_state = kRandomSeed; }

}  // namespace ia_bench
