#include "host/world_state.h"

#include <new>

#include "host/host_services.h"

extern "C" {
ia_service* ptr_fonctions = nullptr;
int32_t ID = 0;
int32_t TOUR = 0;
int32_t NB_TOURS = 0;
int32_t NB_JOUEURS_LICE = 0;
int32_t NB_JOUEURS = 0;
int32_t HAUTEUR = 0;
int32_t LARGEUR = 0;
Case** map = nullptr;
Joueur* PLAYERS = nullptr;
}

namespace ia {
namespace {

// What build_world really allocated. The mirror's columns all point into
// one block, laid out column after column, which is the refresh's scan order.
struct Allocation {
  Case* cells = nullptr;
  std::int64_t players = 0;
  bool ready = false;
};
Allocation allocation;

void release_world() {
  delete[] allocation.cells;
  delete[] map;
  delete[] PLAYERS;
  allocation = Allocation{};
  map = nullptr;
  PLAYERS = nullptr;
}

// The world outlives every call but not the library: when the host unloads
// it (or the process ends) the arrays go back to the heap, and the globals
// describe the empty world that is left. Nothing runs at load.
struct ReleaseAtUnload {
  ~ReleaseAtUnload() {
    release_world();
    LARGEUR = HAUTEUR = NB_JOUEURS = 0;
  }
};
ReleaseAtUnload release_at_unload;

std::int64_t count_of(std::int32_t reported) { return reported > 0 ? reported : 0; }

}  // namespace

void build_world() {
  // The five queries, in the host's expected order.
  const std::int32_t width = host::largeur_carte();
  const std::int32_t height = host::hauteur_carte();
  const std::int32_t players = host::nombre_joueurs();
  const std::int32_t turns = host::nombre_tours();
  const std::int32_t own_id = host::mon_id();

  release_world();
  LARGEUR = width;
  HAUTEUR = height;
  NB_JOUEURS = players;
  NB_TOURS = turns;
  ID = own_id;

  const std::int64_t columns = count_of(width);
  const std::int64_t rows = count_of(height);
  const std::int64_t player_count = count_of(players);
  // Either extent alone is capped too: with no columns, a height of 2^31
  // would still make the dump print three lines per x.
  const bool too_large =
      player_count > kMaxPlayers || columns > kMaxCells || rows > kMaxCells || (rows > 0 && columns > kMaxCells / rows);

  Joueur* new_players = nullptr;
  Case** new_columns = nullptr;
  Case* new_cells = nullptr;
  if (!too_large) {
    new_players = new (std::nothrow) Joueur[static_cast<std::size_t>(player_count)];
    new_columns = new (std::nothrow) Case*[static_cast<std::size_t>(columns)];
    new_cells = new (std::nothrow) Case[static_cast<std::size_t>(columns * rows)];
  }
  if (new_players == nullptr || new_columns == nullptr || new_cells == nullptr) {
    delete[] new_players;
    delete[] new_columns;
    delete[] new_cells;
    // Nothing to play on: the globals describe the empty world that exists.
    LARGEUR = HAUTEUR = NB_JOUEURS = 0;
    return;
  }

  for (std::int64_t i = 0; i < player_count; ++i) {
    new_players[i] = Joueur{0, 0, 0, 0, 0, kNewPlayerPower};
  }
  for (std::int64_t y = 0; y < columns; ++y) {
    new_columns[y] = new_cells + y * rows;
  }
  // A cell not yet read holds CASE_VIDE, which lets the first refresh's
  // forward rays run their full length.
  for (std::int64_t i = 0; i < columns * rows; ++i) {
    new_cells[i] = Case{CASE_VIDE, 0};
  }

  PLAYERS = new_players;
  map = new_columns;
  allocation.cells = new_cells;
  allocation.players = player_count;
  allocation.ready = true;
}

bool world_ready() { return allocation.ready; }

bool ready_to_play() { return allocation.ready && host::table_bound(); }

Joueur* own_player() {
  if (!allocation.ready || ID < 0 || ID >= allocation.players) return nullptr;
  return &PLAYERS[ID];
}

Joueur* own_player_on_board() {
  Joueur* own = own_player();
  return own != nullptr && on_board(own->x, own->y) ? own : nullptr;
}

}  // namespace ia
