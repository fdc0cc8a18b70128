/*
 * Lays out a library seat's trace file by round for the replay page. split_trace_turns cuts the
 * text at each banner. trace_by_round checks that every turn starts with the seat's own ID line
 * and that there are no more turns than rounds the seat began alive. It then puts turn t at the
 * t-th such round, with each turn's bytes turned from Latin-1 into UTF-8 so the page's JSON holds
 * valid text.
 */
#include "commands/replay/trace_turns.h"

#include <cstddef>

namespace arena::replay {
namespace {

using nlohmann::json;

// The banner includes its leading and trailing line ends, so a turn's text starts right after the
// '#' line.
constexpr std::string_view kBanner = "\n###############################################\n";

// The rounds in which the seat played: those it began alive.
std::vector<std::size_t> rounds_played(const json& rounds, int seat) {
  std::vector<std::size_t> played;
  const auto index = static_cast<std::size_t>(seat);
  // Round 0 is never played; round r counts when the seat was alive in record r-1. Alive in
  // records 0 and 1 and dead in 2 gives {1, 2}.
  for (std::size_t r = 1; r < rounds.size(); ++r) {
    if (rounds[r - 1]["players"][index]["alive"].get<bool>()) played.push_back(r);
  }
  return played;
}

}  // namespace

std::vector<std::string> split_trace_turns(std::string_view trace) {
  std::vector<std::string> turns;
  std::size_t banner = trace.find(kBanner);
  // Each turn runs from just after one banner to the next banner or the end: "x" + banner + "A" +
  // banner + "B" gives "A" and "B".
  while (banner != std::string_view::npos) {
    const std::size_t begin = banner + kBanner.size();
    const std::size_t next = trace.find(kBanner, begin);
    turns.emplace_back(trace.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin));
    banner = next;
  }
  return turns;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text.push_back(c);
    } else {
      // Bytes 0x80 to 0xFF become two bytes, 110000xx then 10xxxxxx: 0xE9 gives 0xC3 0xA9.
      text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return text;
}

json trace_by_round(std::string_view trace, int seat, const json& log_data) {
  const json& rounds = log_data["rounds"];
  const std::vector<std::size_t> played = rounds_played(rounds, seat);
  const std::vector<std::string> turns = split_trace_turns(trace);
  json by_round = json::array();
  // One null per round record, so rounds the seat did not play, or that no turn reached, stay
  // null.
  for (std::size_t r = 0; r < rounds.size(); ++r) by_round.push_back(nullptr);
  const std::string own_id = "ID=" + std::to_string(seat);
  for (const std::string& turn : turns) {
    // A turn must begin with "ID=<seat>" followed by a line end or nothing, so seat 1 rejects a
    // turn that starts "ID=12".
    if (turn.compare(0, own_id.size(), own_id) != 0 ||
        (turn.size() > own_id.size() && turn[own_id.size()] != '\n' && turn[own_id.size()] != '\r')) {
      return {{"rounds", json::array()}, {"note", "the trace file holds turns of another seat"}};
    }
  }
  if (turns.size() > played.size()) {
    return {{"rounds", json::array()},
            {"note", "the trace file holds " + std::to_string(turns.size()) + " turns but the seat played " +
                         std::to_string(played.size()) + ": it belongs to another match"}};
  }
  // Turns fill the played rounds from the first; with fewer turns than rounds, the later rounds
  // stay null and the note gives both counts.
  for (std::size_t t = 0; t < turns.size(); ++t) by_round[played[t]] = latin1_to_utf8(turns[t]);
  json note = nullptr;
  if (turns.size() < played.size()) {
    note = "the trace file holds " + std::to_string(turns.size()) + " of the " + std::to_string(played.size()) +
           " turns played";
  }
  return {{"rounds", std::move(by_round)}, {"note", std::move(note)}};
}

}  // namespace arena::replay
