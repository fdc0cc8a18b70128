// The services as a seat's child process serves them to its library: the
// queries from the latest snapshot the arena sent, the actions sent to the
// arena, which plays them and answers with their result and a fresh
// snapshot. The child serves one library, on one thread.
#pragma once

#include <cstdint>
#include <span>

#include "hosting/pipe_end.h"
#include "hosting/query_snapshot.h"
#include "hosting/seat_protocol.h"
#include "hosting/services.h"
#include "ia/host_api.h"
#include "rules/player_port.h"

namespace arena::seat {

class ChildPort {
 public:
  ChildPort(platform::PipeEnd& from_arena, platform::PipeEnd& to_arena)
      : from_arena_(&from_arena), to_arena_(&to_arena) {}

  // The snapshot of a kInit or kTurn message; false when it is none.
  bool take_snapshot(std::span<const std::int32_t> words) { return snapshot_.from_words(words); }

  // The table handed to init_ptr_fonctions; it serves this port.
  ia_service* table();

  // The services, one per entry of the public header's list: a query is
  // answered from the snapshot, an action is sent to the arena. They are
  // const like PlayerPort's, so one table layout serves both; an action
  // replaces the snapshot, which is mutable for it.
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
      return snapshot_.answer<slot>(args...);
    }
  }
  // Ends the process when the arena is gone or answers nonsense.
  std::int32_t act(int slot, std::int32_t x = 0, std::int32_t y = 0) const;

  platform::PipeEnd* from_arena_;
  platform::PipeEnd* to_arena_;
  mutable QuerySnapshot snapshot_;
  mutable protocol::Message message_;
};

}  // namespace arena::seat
