// A match's standings as the text a rank sends to rank 0: JSON with every
// field, numbers that read back exactly, so rank 0 pools the same standings
// a match played on its own threads would give.
#pragma once

#include <string>
#include <string_view>

#include "rules/standings.h"

namespace arena::distributed {

std::string encode_standings(const Standings& standings);
// Throws std::runtime_error for text that is not standings.
Standings decode_standings(std::string_view text);

}  // namespace arena::distributed
