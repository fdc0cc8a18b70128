// Once init_ia has built the world, the player allocates nothing: a turn
// works on the mirror and on fixed buffers. Every allocation made while many
// turns are played is counted, and none may happen.
//
// The counting replaces the global operator new and delete, which catches
// the C++ standard library, and on glibc the malloc family too, which
// catches the C runtime (stdio, for instance). The stream that receives the
// trace allocates its buffer at its first write, so each game plays one
// turn before the counting starts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <malloc.h>  // _aligned_malloc
#endif

#include "host/service_catalog.h"
#include "host/trace.h"
#include "ia/host_api.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define IA_COUNT_MALLOC 1
#endif

#if IA_COUNT_MALLOC
// glibc's own allocator, under the names that stay reachable when a program
// replaces malloc and its family (as this one does, below).
// NOLINTBEGIN(bugprone-reserved-identifier): glibc's names, declared to reach its allocator
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
// NOLINTEND(bugprone-reserved-identifier)
#endif

namespace {

// The count, and whether it is on. Plain globals: the tests run on one thread.
bool counting = false;
long allocations = 0;

void note_allocation() {
  if (counting) ++allocations;
}

// Where operator new takes its memory, without a second count.
void* raw_allocate(std::size_t size) {
#if IA_COUNT_MALLOC
  return __libc_malloc(size);
#else
  return std::malloc(size);
#endif
}

void raw_release(void* p) {
#if IA_COUNT_MALLOC
  __libc_free(p);
#else
  std::free(p);
#endif
}

void* allocate(std::size_t size) {
  note_allocation();
  if (void* p = raw_allocate(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  note_allocation();
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
#if defined(_WIN32)
  if (void* p = _aligned_malloc(rounded == 0 ? align : rounded, align)) return p;
#elif IA_COUNT_MALLOC
  if (void* p = __libc_memalign(align, rounded == 0 ? align : rounded)) return p;
#else
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
#endif
  throw std::bad_alloc();
}

void release_aligned(void* p) {
#if defined(_WIN32)
  _aligned_free(p);
#else
  raw_release(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void operator delete(void* p) noexcept { raw_release(p); }
void operator delete[](void* p) noexcept { raw_release(p); }
void operator delete(void* p, std::size_t) noexcept { raw_release(p); }
void operator delete[](void* p, std::size_t) noexcept { raw_release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { raw_release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { raw_release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release_aligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release_aligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release_aligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release_aligned(p); }

#if IA_COUNT_MALLOC
// glibc lets a program replace its allocator; these count, then forward to
// glibc's own.
extern "C" {
void* malloc(std::size_t size) {
  note_allocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  note_allocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  note_allocation();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  note_allocation();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace {

// A game host that allocates nothing while it answers: the board lives in
// an array sized before the counting, and every answer is computed from it
// and from the turn number. The answers change from turn to turn (bomb
// delays that make levels from -1 to 11, powers, bonuses, the count of
// moves, whether a bomb may be dropped), and aller_xy moves the own player,
// so that the turns take every path of the player.
struct Game {
  const char* name;
  std::int32_t hauteur;  // extent of x
  std::int32_t largeur;  // extent of y
  std::int32_t players;
};

void PrintTo(const Game& game, std::ostream* out) { *out << game.name; }

struct HostState {
  Game game{};
  std::vector<std::int32_t> codes;  // x + y * hauteur
  std::int32_t turn = 0;
  std::int32_t own_x = 0;
  std::int32_t own_y = 0;
  long moves_ordered = 0;
  long bombs_dropped = 0;
};
HostState state;

bool on_board(std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < state.game.hauteur && y < state.game.largeur;
}

std::int32_t base_code(std::int32_t x, std::int32_t y) {
  if ((x + 3 * y) % 8 == 0) return CASE_BOMBE;
  if (x % 2 == 1 && y % 2 == 1) return CASE_MUR;
  if ((x * y) % 7 == 3) return CASE_BLOC;
  return CASE_VIDE;
}

// The answers, named as the services.
namespace answers {
using namespace ia::services::zero_answers;

std::int32_t contenu_case(std::int32_t x, std::int32_t y) {
  if (x == state.own_x && y == state.own_y) return 0;
  if ((7 * x + 3 * y + state.turn) % 11 == 0) return CASE_BONUS_BOMBE + (x + state.turn) % 3;
  const std::int32_t cell = x + y * state.game.hauteur;
  return state.codes[static_cast<std::size_t>(cell)];
}
std::int32_t aller_xy(std::int32_t x, std::int32_t y) {
  ++state.moves_ordered;
  if (!on_board(x, y)) return 0;
  state.own_x = x;
  state.own_y = y;
  return 1;
}
std::int32_t distance(std::int32_t x, std::int32_t y) { return std::abs(x - state.own_x) + std::abs(y - state.own_y); }
std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) { return 2 + (x + y + state.turn) % 7; }
std::int32_t delai_bombe(std::int32_t x, std::int32_t y) { return (x + 2 * y + state.turn) % 13 - 6; }
std::int32_t peut_poser_bombe() { return state.turn % 3 != 0 ? 1 : 0; }
std::int32_t poser_bombe() {
  ++state.bombs_dropped;
  return 1;
}
std::int32_t mon_id() { return 0; }
std::int32_t nombre_joueurs() { return state.game.players; }
std::int32_t nombre_joueurs_lice() { return state.game.players; }
std::int32_t nombre_tours() { return 1000; }
std::int32_t tour_courant() { return state.turn; }
std::int32_t largeur_carte() { return state.game.largeur; }
std::int32_t hauteur_carte() { return state.game.hauteur; }
std::int32_t deplacements_restants() { return 1 + state.turn % 4; }
std::int32_t position_x(std::int32_t player) { return player == 0 ? state.own_x : state.game.hauteur - 1; }
std::int32_t position_y(std::int32_t player) { return player == 0 ? state.own_y : player % state.game.largeur; }
std::int32_t puissance_joueur(std::int32_t player) { return 4 + (player + state.turn) % 5; }
std::int32_t info_joueur_a(std::int32_t) { return 1; }
std::int32_t info_joueur_b(std::int32_t) { return 1; }

}  // namespace answers

std::int32_t unused_slot() { return 0; }

std::vector<ia_service> host_table() {
  std::vector<ia_service> table(IA_SERVICE_TABLE_SIZE, reinterpret_cast<ia_service>(&unused_slot));
  IA_FILL_SERVICE_TABLE(table.data(), answers);
  return table;
}

void set_up_game(const Game& game) {
  state = HostState{};
  state.game = game;
  state.codes.resize(static_cast<std::size_t>(game.hauteur) * static_cast<std::size_t>(game.largeur));
  for (std::int32_t y = 0; y < game.largeur; ++y) {
    for (std::int32_t x = 0; x < game.hauteur; ++x) {
      const std::int32_t cell = x + y * game.hauteur;
      state.codes[static_cast<std::size_t>(cell)] = base_code(x, y);
    }
  }
  state.own_x = game.hauteur / 2;
  state.own_y = game.largeur / 2;
}

// One turn as the host plays it, and the exported routines on their own.
void play_turn() {
  ++state.turn;
  tour();
  parse_map();
  draw_map();
  fuite();
  simul_bombe();
  bonus();
}

#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

class NoAllocation : public ::testing::TestWithParam<Game> {
 protected:
  void SetUp() override {
    sink_ = std::fopen(kNullDevice, "w");
    ASSERT_NE(sink_, nullptr);
    previous_ = ia::trace::set_stream(sink_);
  }
  void TearDown() override {
    counting = false;
    init_ptr_fonctions(nullptr);
    ia::trace::set_stream(previous_);
    std::fclose(sink_);
  }

  // Counts the allocations made by `body`.
  template <class Body>
  static long allocations_in(Body&& body) {
    allocations = 0;
    counting = true;
    body();
    counting = false;
    return allocations;
  }

  std::FILE* sink_ = nullptr;
  std::FILE* previous_ = nullptr;
};

constexpr int kCountedTurns = 200;

TEST_P(NoAllocation, ManyTurnsAfterInitAllocateNothing) {
  std::vector<ia_service> table = host_table();
  set_up_game(GetParam());
  init_ptr_fonctions(table.data());
  init_ia();
  ASSERT_EQ(LARGEUR, GetParam().largeur);
  play_turn();  // the trace stream takes its buffer here

  const long counted = allocations_in([] {
    for (int turn = 0; turn < kCountedTurns; ++turn) play_turn();
  });
  EXPECT_EQ(counted, 0) << "allocations during " << kCountedTurns << " turns";
  // The turns did move and attack: the counted window ran the whole player.
  EXPECT_GT(state.moves_ordered, kCountedTurns);
  EXPECT_GT(state.bombs_dropped, 0);
}

// The arena's board, a small square one, and rows too wide for the dump's
// line buffers, which the dump writes as it builds them.
INSTANTIATE_TEST_SUITE_P(Boards, NoAllocation,
                         ::testing::Values(Game{"Arena13x15", 13, 15, 4}, Game{"Square16", 16, 16, 2},
                                           Game{"WideRows3x2500", 3, 2500, 4}),
                         [](const ::testing::TestParamInfo<Game>& game) { return std::string(game.param.name); });

// The counting itself works: an allocation in the window is seen.
TEST(AllocationCount, SeesAnAllocationMadeWhileCounting) {
  allocations = 0;
  counting = true;
  int* volatile cell = new int(1);
  counting = false;
  delete cell;
  EXPECT_EQ(allocations, 1);
#if IA_COUNT_MALLOC
  allocations = 0;
  counting = true;
  void* volatile block = std::malloc(16);
  counting = false;
  std::free(block);
  EXPECT_EQ(allocations, 1);
#endif
}

}  // namespace
