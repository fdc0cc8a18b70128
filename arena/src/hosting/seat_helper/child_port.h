// The services as a seat's child process serves them to its library: every
// query and action on the child's own copy of the game, made from the turn
// state the arena sent at the start of the call, through the same PlayerPort
// as in the arena. The actions that change the game go into the call's
// journal in the shared frame, which the arena plays on the real game once
// the call is over (or the child gone). The child serves one library, on
// one thread.
#pragma once

#include <cstdint>
#include <span>

#include "hosting/seat_protocol.h"
#include "hosting/services.h"
#include "hosting/shared_channel.h"
#include "ia/host_api.h"
#include "rules/game.h"
#include "rules/player_port.h"

namespace arena::seat {

class ChildPort {
 public:
  explicit ChildPort(platform::SharedChannel& channel) : channel_(&channel) {}

  // A kInit or kTurn payload: the player, then the turn state. Starts the
  // call's journal; false when the words are none. In init_ia the port
  // refuses actions, as the arena's does (see PlayerPort).
  bool begin_call(protocol::Kind kind, std::span<const std::int32_t> payload);
  // Sends kCallDone with the journal.
  void end_call(std::int32_t result);

  // The table handed to init_ptr_fonctions; it serves this port.
  ia_service* table();

  // The services, one per entry of the public header's list, each on the
  // child's copy of the game through PlayerPort. They are const like
  // PlayerPort's, so one table layout serves both.
#define ARENA_CHILD_SERVICE_(slot_, NAME, name, arity, args)        \
  std::int32_t name(IA_SERVICE_PARAMS(arity, args)) const {         \
    return answer<IA_SLOT_##NAME>(ARENA_SERVICE_ARGS(arity, args)); \
  }
  IA_SERVICES(ARENA_CHILD_SERVICE_)
#undef ARENA_CHILD_SERVICE_

 private:
  template <int slot, class... Args>
  std::int32_t answer(Args... args) const {
    if constexpr (is_action(slot)) {
      return act(slot, args...);
    } else {
      return services::call<slot>(port(), args...);
    }
  }
  PlayerPort port() const { return PlayerPort(game_, player_, actions_); }
  // Plays an action on the copy; one that changed the game (it made an
  // event: a walk, a bomb dropped) goes into the journal. Ends the process
  // when the journal is full (a game allows far fewer actions in a call).
  std::int32_t act(int slot, std::int32_t x = 0, std::int32_t y = 0) const;

  platform::SharedChannel* channel_;
  mutable Game game_{GameConfig{}};
  int player_ = 0;
  PlayerPort::Actions actions_ = PlayerPort::Actions::kRefused;
  mutable std::uint32_t journaled_ = 0;
};

}  // namespace arena::seat
