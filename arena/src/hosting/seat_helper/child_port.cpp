#include "hosting/seat_helper/child_port.h"

#include <array>
#include <atomic>
#include <cstdlib>

#include "hosting/seat_helper/seat_service.h"
#include "hosting/service_slots.h"

namespace arena::seat {
namespace {

// The only port the table's entries reach. It is null until table() sets it.
ChildPort* served = nullptr;

ChildPort* current_port() { return served; }

// The table is built once. Its entries call current_port() on every call, so they follow whichever
// port table() named last.
std::array<ia_service, IA_SERVICE_TABLE_SIZE> service_table = ServiceSlots<ChildPort, &current_port>::table();

// The number of journal entries, at kJournalEntryWords each, that fit in the channel's words after
// the journal's count word.
constexpr std::size_t kJournalCapacity =
    (platform::SharedChannel::kCapacityWords - protocol::kJournalAt - 1) / protocol::kJournalEntryWords;

}  // namespace

ia_service* ChildPort::table() {
  served = this;
  return service_table.data();
}

bool ChildPort::begin_call(protocol::Kind kind, std::span<const std::int32_t> payload) {
  // The turn state follows the player word. Both an empty payload and a state that fails to load
  // end the call.
  if (payload.empty() || !game_.load_turn_state(payload.subspan(1))) return false;
  // Only kTurn may act. Every other kind, kInit included, gets a port that refuses actions.
  actions_ = kind == protocol::Kind::kTurn ? PlayerPort::Actions::kAllowed : PlayerPort::Actions::kRefused;
  player_ = payload[0];
  // The player is checked after the state loads, because player_count comes from that state.
  if (player_ < 0 || player_ >= game_.player_count()) return false;
  const std::span<std::int32_t> frame = channel_->frame();
  frame[0] = static_cast<std::int32_t>(protocol::Kind::kCallDone);
  journaled_ = 0;
  // The published count goes back to zero before any entry is written, so no entry from the
  // previous call is counted in this one.
  std::atomic_ref<std::int32_t>(frame[2 + protocol::kJournalAt]).store(0, std::memory_order_release);
  return true;
}

void ChildPort::end_call(std::int32_t result) {
  const std::span<std::int32_t> frame = channel_->frame();
  frame[0] = static_cast<std::int32_t>(protocol::Kind::kCallDone);
  // The frame length runs from the result word to the last entry. With two entries it is
  // kJournalAt + 1 + 2 * kJournalEntryWords.
  frame[1] = static_cast<std::int32_t>(protocol::kJournalAt + 1 + journaled_ * protocol::kJournalEntryWords);
  frame[2] = result;
  channel_->post();
}

std::int32_t ChildPort::act(int slot, std::int32_t x, std::int32_t y) const {
  // Events are counted before the action runs. If the count does not grow, the action changed
  // nothing and is not journaled.
  const std::size_t events = game_.events().size();
  std::int32_t result = 0;
  services::call(port(), slot, x, y, result);
  if (game_.events().size() == events) return result;
  // Exits with kArenaGone rather than writing past the frame.
  if (journaled_ >= kJournalCapacity) std::_Exit(kArenaGone);
  // The entry first, then the count that makes it part of the journal.
  const std::span<std::int32_t> frame = channel_->frame();
  std::int32_t* entry = &frame[2 + protocol::kJournalAt + 1 + journaled_ * protocol::kJournalEntryWords];
  entry[0] = slot;
  entry[1] = x;
  entry[2] = y;
  ++journaled_;
  // The entry's three words are written first and the count is stored after them with release
  // order. A reader that acquires the count therefore sees only complete entries.
  std::atomic_ref<std::int32_t>(frame[2 + protocol::kJournalAt])
      .store(static_cast<std::int32_t>(journaled_), std::memory_order_release);
  return result;
}

}  // namespace arena::seat
