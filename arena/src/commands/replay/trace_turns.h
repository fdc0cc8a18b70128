// A library seat's trace (seat<k>.txt) cut into its turns, for the replay
// page: each turn starts with an empty line and a banner of 47 '#'.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace arena::replay {

// The text of each turn, banner excluded, in order. Text before the first
// banner belongs to no turn and is dropped.
std::vector<std::string> split_trace_turns(std::string_view trace);

// The library prints single bytes such as 0xE9 for 'é': every byte is read as
// Latin-1, so any file gives valid UTF-8 for the page.
std::string latin1_to_utf8(std::string_view bytes);

// Seat `seat`'s trace laid out by round for the log data of read_match_log:
// {"rounds": [null or the turn's text, one per round record], "note": text or
// null}. Turn i is the i-th round the seat began alive; a trace with more
// turns than that, or a banner of another seat, belongs to another match and
// is not laid out.
nlohmann::json trace_by_round(std::string_view trace, int seat, const nlohmann::json& log_data);

}  // namespace arena::replay
