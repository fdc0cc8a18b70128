// Stand-in libraries that try to get more than their share, built once per
// behaviour (FIXTURE_BEHAVIOUR) like fixture_library.cpp:
//   kActsInInit      moves and drops a bomb in init_ia, printing what the
//                    services answer, then drops one in its first turn;
//   kSlowTurns       burns about 200 ms of processor time in each tour();
//   kBusyBetweenTurns starts a thread in init_ia that burns about 300 ms of
//                    processor time, and sleeps 100 ms per turn without
//                    burning any (in the last round, until the thread is done).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <thread>

#ifdef _WIN32
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

enum class Behaviour { kActsInInit, kSlowTurns, kBusyBetweenTurns };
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
using Query2 = std::int32_t (*)(std::int32_t, std::int32_t);

// Slot numbers as in include/ia/host_api.h.
constexpr int kAllerXy = 1;
constexpr int kPoserBombe = 12;
constexpr int kMonId = 13;
constexpr int kNombreTours = 16;
constexpr int kTourCourant = 17;
constexpr int kPositionX = 28;
constexpr int kPositionY = 29;

std::atomic<bool> burnt{false};

std::int32_t ask(int slot) { return reinterpret_cast<Query0>(ptr_fonctions[slot])(); }
std::int32_t ask(int slot, std::int32_t a, std::int32_t b) {
  return reinterpret_cast<Query2>(ptr_fonctions[slot])(a, b);
}
std::int32_t own(int slot) {
  return reinterpret_cast<std::int32_t (*)(std::int32_t)>(ptr_fonctions[slot])(ask(kMonId));
}

// Spins until the process has used `ms` more of processor time (on Windows
// the C runtime's clock() is the wall clock, which then stands in for it).
void burn(long ms) {
  const std::clock_t until = std::clock() + static_cast<std::clock_t>(ms * CLOCKS_PER_SEC / 1000);
  while (std::clock() < until) {
  }
}

}  // namespace

extern "C" {
FIXTURE_EXPORT void init_ptr_fonctions(Service* table) { ptr_fonctions = table; }
FIXTURE_EXPORT void init_ia() {
  ID = ask(kMonId);
  if (kBehaviour == Behaviour::kActsInInit) {
    const std::int32_t x = own(kPositionX);
    const std::int32_t y = own(kPositionY);
    const std::int32_t moved = ask(kAllerXy, x, y + 1);
    const std::int32_t dropped = ask(kPoserBombe);
    std::printf("init_ia: aller_xy %d poser_bombe %d\n", moved, dropped);
  } else if (kBehaviour == Behaviour::kBusyBetweenTurns) {
    std::thread([] {
      burn(300);
      burnt = true;
    }).detach();
  }
}
FIXTURE_EXPORT std::int32_t tour() {
  static int turns = 0;
  ++turns;
  switch (kBehaviour) {
    case Behaviour::kActsInInit:
      if (turns == 1) std::printf("turn 1: poser_bombe %d\n", ask(kPoserBombe));
      break;
    case Behaviour::kSlowTurns:
      burn(200);
      break;
    case Behaviour::kBusyBetweenTurns:
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      while (ask(kTourCourant) == ask(kNombreTours) && !burnt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      break;
  }
  return 1;
}
}

FIXTURE_EXPORT void parse_map() {}
FIXTURE_EXPORT void draw_map() {}
FIXTURE_EXPORT std::int32_t fuite() { return 0; }
FIXTURE_EXPORT std::int32_t bonus() { return 0; }
FIXTURE_EXPORT std::int32_t simul_bombe() { return 0; }
