// Reads a match log (JSON lines, see arena/README.md) into the data a replay
// page embeds: {"header": {...}, "rounds": [...], "final": {...} or null,
// "note": why the page holds fewer rounds than the log, or null}.
// The page trusts what it is given, so everything it draws is checked here.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace arena::replay {

// A log that cannot be replayed; the message names the line.
class LogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The log's records: a header, round records 0, 1, 2... in order, then an
// optional final record (a match cut short has none). A last line cut short
// (no line end, not whole JSON) is left out with a note. Throws LogError.
nlohmann::json read_match_log(std::string_view text);

}  // namespace arena::replay
