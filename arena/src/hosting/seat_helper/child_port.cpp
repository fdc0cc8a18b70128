#include "hosting/seat_helper/child_port.h"

#include <array>
#include <cstdlib>

#include "hosting/service_slots.h"

namespace arena::seat {
namespace {

ChildPort* served = nullptr;

ChildPort* current_port() { return served; }

std::array<ia_service, IA_SERVICE_TABLE_SIZE> service_table = ServiceSlots<ChildPort, &current_port>::table();

// Exit status when the arena went away in the middle of a call.
constexpr int kArenaGone = 3;

}  // namespace

ia_service* ChildPort::table() {
  served = this;
  return service_table.data();
}

std::int32_t ChildPort::act(int slot, std::int32_t x, std::int32_t y) const {
  message_.start(protocol::Kind::kAction);
  message_.put(slot);
  message_.put(x);
  message_.put(y);
  if (!message_.send(*to_arena_) || !message_.receive(*from_arena_) ||
      message_.kind() != protocol::Kind::kActionResult) {
    std::_Exit(kArenaGone);
  }
  protocol::PayloadReader reader(message_.payload());
  std::int32_t result = 0;
  if (!reader.word(result) || !snapshot_.from_words(reader.rest())) std::_Exit(kArenaGone);
  return result;
}

}  // namespace arena::seat
