// Stand-in libraries with the 18 exported names, built once per behaviour
// (FIXTURE_BEHAVIOUR) to try the arena's library seats:
//   kProbe  prints every answer the services give, on and off the board,
//           around a move and a drop each turn (deterministic, so two runs
//           of one seeded match print the same bytes);
//   kCrash, kHang, kFlood  play their first turn quietly, then, on the
//           second, write through a null pointer, loop for ever, or print
//           without end;
//   kRandom seeds the C runtime's generator from the clock in init_ia, as the
//           real library does, and prints three rand() values per turn.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

enum class Behaviour { kProbe, kCrash, kHang, kFlood, kRandom };
constexpr Behaviour kBehaviour = FIXTURE_BEHAVIOUR;

}  // namespace

using Service = void (*)();

extern "C" {
FIXTURE_EXPORT Service* ptr_fonctions = nullptr;
FIXTURE_EXPORT std::int32_t ID = 0;
FIXTURE_EXPORT std::int32_t TOUR = 0;
FIXTURE_EXPORT std::int32_t NB_TOURS = 0;
FIXTURE_EXPORT std::int32_t NB_JOUEURS_LICE = 0;
FIXTURE_EXPORT std::int32_t NB_JOUEURS = 0;
FIXTURE_EXPORT std::int32_t HAUTEUR = 0;
FIXTURE_EXPORT std::int32_t LARGEUR = 0;
FIXTURE_EXPORT void* map = nullptr;
FIXTURE_EXPORT void* PLAYERS = nullptr;
}

namespace {

using Query0 = std::int32_t (*)();
using Query1 = std::int32_t (*)(std::int32_t);
using Query2 = std::int32_t (*)(std::int32_t, std::int32_t);

// Slot numbers as in include/ia/host_api.h.
std::int32_t ask(int slot) { return reinterpret_cast<Query0>(ptr_fonctions[slot])(); }
std::int32_t ask(int slot, std::int32_t a) { return reinterpret_cast<Query1>(ptr_fonctions[slot])(a); }
std::int32_t ask(int slot, std::int32_t a, std::int32_t b) { return reinterpret_cast<Query2>(ptr_fonctions[slot])(a, b); }

void print_scalars() {
  static const int slots[] = {11, 13, 14, 15, 16, 17, 24, 25, 27};
  std::printf("scalars");
  for (int slot : slots) std::printf(" %d", ask(slot));
  std::printf("\n");
}

// Every cell of the board and a ring around it, then far off; every player
// and an index on each side.
void print_answers() {
  print_scalars();
  const std::int32_t height = ask(25);
  const std::int32_t width = ask(24);
  for (std::int32_t x = -2; x < height + 2; ++x) {
    std::printf("x=%d:", x);
    for (std::int32_t y = -2; y < width + 2; ++y) {
      std::printf(" %d/%d/%d/%d", ask(0, x, y), ask(2, x, y), ask(3, x, y), ask(4, x, y));
    }
    std::printf("\n");
  }
  std::printf("far: %d/%d/%d/%d\n", ask(0, -1000, 1000), ask(2, 1000, -1000), ask(3, 99999, 5), ask(4, 5, -99999));
  const std::int32_t players = ask(14);
  for (std::int32_t p = -1; p <= players; ++p) {
    std::printf("player %d: %d %d %d %d %d\n", p, ask(28, p), ask(29, p), ask(30, p), ask(31, p), ask(33, p));
  }
}

// Walks to the farthest cell within the moves left (the first found in
// scan order), drops a bomb on its second turn, and asks for what cannot be.
std::int32_t probe_turn(int turn) {
  std::printf("probe turn %d\n", turn);
  print_answers();
  const std::int32_t moves = ask(27);
  std::int32_t best_x = -1;
  std::int32_t best_y = -1;
  std::int32_t best = 0;
  for (std::int32_t x = 0; x < ask(25); ++x) {
    for (std::int32_t y = 0; y < ask(24); ++y) {
      const std::int32_t d = ask(2, x, y);
      if (d > best && d <= moves) {
        best = d;
        best_x = x;
        best_y = y;
      }
    }
  }
  if (turn == 2) std::printf("poser_bombe %d\n", ask(12));
  if (best > 0) std::printf("aller_xy(%d,%d) %d\n", best_x, best_y, ask(1, best_x, best_y));
  std::printf("aller_xy off the board %d, poser_bombe again %d\n", ask(1, -3, 4), ask(12));
  print_answers();
  return 1;
}

}  // namespace

extern "C" {
FIXTURE_EXPORT void init_ptr_fonctions(Service* table) { ptr_fonctions = table; }
FIXTURE_EXPORT void init_ia() {
  ID = ask(13);
  std::printf("init_ia: id %d\n", ID);
  if (kBehaviour == Behaviour::kRandom) std::srand(static_cast<unsigned int>(std::time(nullptr)));
}
FIXTURE_EXPORT std::int32_t tour() {
  static int turns = 0;
  ++turns;
  if (kBehaviour == Behaviour::kProbe) return probe_turn(turns);
  if (kBehaviour == Behaviour::kRandom) {
    const int a = std::rand();
    const int b = std::rand();
    const int c = std::rand();
    std::printf("turn %d rand %d %d %d\n", turns, a, b, c);
    return 1;
  }
  std::printf("turn %d of seat %d\n", turns, ask(13));
  if (turns == 1) return 1;
  switch (kBehaviour) {
    case Behaviour::kCrash: {
      volatile std::int32_t* volatile nowhere = nullptr;
      *nowhere = 1;
      break;
    }
    case Behaviour::kHang:
    {
      // Reading a volatile is a side effect: the loop is not optimised away.
      volatile bool forever = true;
      while (forever) {
      }
      break;
    }
    case Behaviour::kFlood:
      for (;;) std::fputs("flood flood flood flood flood flood flood flood flood flood flood flood\n", stdout);
    case Behaviour::kProbe:
    case Behaviour::kRandom: break;
  }
  return 1;
}
}

FIXTURE_EXPORT void parse_map() {}
FIXTURE_EXPORT void draw_map() {}
FIXTURE_EXPORT std::int32_t fuite() { return 0; }
FIXTURE_EXPORT std::int32_t bonus() { return 0; }
FIXTURE_EXPORT std::int32_t simul_bombe() { return 0; }
