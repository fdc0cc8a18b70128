// The checks the hostile host makes on the library, during a call of a
// service and after each entry point; each ends the run with violation()
// on the first broken promise.
#pragma once

#include <cstdint>

#include "host_tables.h"
#include "hostile_input.h"
#include "ia/host_api.h"
#include "operation_record.h"

namespace ia_fuzz {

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

// What the host expects the library to hold.
struct ExpectedWorld {
  bool ready = false;
  std::int32_t key_stride = 1;  // the height of the last world built
};

// During a call: cells on the board, players inside PLAYERS, bomb queries
// about bombs, moves and drops only while the own record is usable.
void check_arguments(const OperationRecord& record, int slot, std::int32_t a, std::int32_t b);

// After an entry point other than init_ia: its result and what it did fit
// what the host answered; `inert` when it had no table or no world.
void check_result(const OperationRecord& record, Operation op, std::int32_t result, bool inert,
                  const HostTables& tables);

// After any entry point: only a completed init_ia replaced the world, and
// it built the world the host described (or none, past the caps).
void check_world_after(const OperationRecord& record, Operation op, const WorldSnapshot& before,
                       const HostTables& tables, ExpectedWorld& expected);

// The exported globals describe live arrays of the sizes they claim.
void check_arrays();

// The library holds no world at all.
void check_no_world(const char* when);

}  // namespace ia_fuzz
