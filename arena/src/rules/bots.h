// The built-in players. They act through a PlayerPort like any library and
// draw every random choice from their own generator, seeded from the match
// seed and the seat, so a match of bots replays exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "rules/seat.h"

namespace arena {

// "idle", "random", "greedy".
std::span<const std::string_view> bot_names();
bool is_bot_name(std::string_view name);
// Null when the name is no bot's.
std::unique_ptr<Seat> make_bot(std::string_view name, std::uint64_t seed);

}  // namespace arena
