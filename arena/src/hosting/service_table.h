// The table of services handed to every library instance. Its entries are
// plain functions without a context argument, so they serve the player that
// the calling thread is currently running a library call for; a thread plays
// one library call at a time, and several threads may play matches at once.
#pragma once

#include "ia/host_api.h"
#include "rules/player_port.h"

namespace arena {

// IA_SERVICE_TABLE_SIZE entries; the slots the library never calls answer 0.
ia_service* service_table();

// The port the current thread's service calls act on, or null (then every
// service answers 0 and does nothing).
PlayerPort* serving_port();

// Makes `port` the one served on this thread for the scope's lifetime.
class ServingScope {
 public:
  explicit ServingScope(PlayerPort& port);
  ~ServingScope();
  ServingScope(const ServingScope&) = delete;
  ServingScope& operator=(const ServingScope&) = delete;

 private:
  PlayerPort* previous_;
};

}  // namespace arena
