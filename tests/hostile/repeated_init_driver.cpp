// A host that loads the player library by file name, builds one world after
// another through 100 init_ia calls (sane sizes, empty ones, sizes past the
// caps, a new table now and then, a turn after some), then unloads it. Run
// under a leak checker, it shows that no world outlives its replacement or
// the library. The library's trace goes to /dev/null.
//
//   ia_repeated_init_driver LIBRARY
#include <dlfcn.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/service_catalog.h"
#include "ia/host_api.h"

namespace {

struct Sizes {
  std::int32_t hauteur;
  std::int32_t largeur;
  std::int32_t players;
};

// Cycled over the 100 calls.
constexpr Sizes kSizes[] = {
    {13, 15, 4},         {1, 1, 1},       {0, 0, 0},     {5, 0, 2},   {0, 5, 2},       {-3, 7, -1},
    {100000, 100000, 1}, {INT_MAX, 0, 1}, {4, 4, 70000}, {63, 63, 4}, {2, 3, INT_MIN}, {7, 9, 3},
};
constexpr int kInits = 100;

int call = 0;
Sizes current() { return kSizes[static_cast<unsigned>(call) % (sizeof kSizes / sizeof kSizes[0])]; }

namespace answers {
using namespace ia::services::zero_answers;

std::int32_t largeur_carte() { return current().largeur; }
std::int32_t hauteur_carte() { return current().hauteur; }
std::int32_t nombre_joueurs() { return current().players; }
std::int32_t mon_id() { return 0; }
std::int32_t one() { return 1; }
std::int32_t two() { return 2; }
std::int32_t contenu_case(std::int32_t x, std::int32_t y) { return (x + y) % 7 == 3 ? CASE_BOMBE : CASE_VIDE; }
std::int32_t by_cell(std::int32_t x, std::int32_t y) { return (x + y) % 3; }
std::int32_t aller_xy(std::int32_t, std::int32_t) { return 1; }
std::int32_t by_player(std::int32_t player) { return player % 3; }
std::int32_t info_joueur_a(std::int32_t) { return 1; }
std::int32_t info_joueur_b(std::int32_t) { return 1; }

constexpr auto distance = by_cell;
constexpr auto puissance_bombe = by_cell;
constexpr auto delai_bombe = by_cell;
constexpr auto peut_poser_bombe = one;
constexpr auto poser_bombe = one;
constexpr auto nombre_joueurs_lice = two;
constexpr auto nombre_tours = two;
constexpr auto tour_courant = one;
constexpr auto deplacements_restants = two;
constexpr auto position_x = by_player;
constexpr auto position_y = by_player;
constexpr auto puissance_joueur = by_player;

}  // namespace answers

void fill(ia_service* table) {
  for (int slot = 0; slot < IA_SERVICE_TABLE_SIZE; ++slot) table[slot] = nullptr;
  IA_FILL_SERVICE_TABLE(table, answers);
}

template <class T>
T find(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "repeated init: %s is not exported\n", name);
    std::exit(1);
  }
  return reinterpret_cast<T>(symbol);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "repeated init: %s\n", dlerror());
    return 1;
  }
  const auto bind = find<ia_init_ptr_fonctions_fn>(library, "init_ptr_fonctions");
  const auto init = find<ia_init_ia_fn>(library, "init_ia");
  const auto turn = find<ia_tour_fn>(library, "tour");
  const auto* const built_map = find<Case***>(library, "map");

  ia_service first[IA_SERVICE_TABLE_SIZE];
  ia_service second[IA_SERVICE_TABLE_SIZE];
  fill(first);
  fill(second);
  int worlds = 0;
  for (call = 0; call < kInits; ++call) {
    bind(call % 10 == 9 ? second : first);
    init();
    if (*built_map != nullptr) ++worlds;
    if (call % 4 == 0) turn();
  }
  std::fflush(stdout);
  dlclose(library);
  std::fprintf(stderr, "repeated init: %d init_ia calls, %d worlds built\n", kInits, worlds);
  return worlds > 0 ? 0 : 1;
}
