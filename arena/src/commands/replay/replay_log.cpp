#include "commands/replay/replay_log.h"

#include <string>

namespace arena::replay {
namespace {

using nlohmann::json;

[[noreturn]] void fail(std::size_t line, const std::string& what) {
  throw LogError("line " + std::to_string(line) + ": " + what);
}

int whole(const json& record, const char* key, std::size_t line) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_number_integer()) fail(line, std::string("no whole number '") + key + "'");
  return found->get<int>();
}

const json& array(const json& record, const char* key, std::size_t line) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_array()) fail(line, std::string("no array '") + key + "'");
  return *found;
}

void check_header(const json& header, std::size_t line) {
  if (header.value("type", "") != "header") fail(line, "the log does not start with a header record");
  const int height = whole(header, "height", line);
  const int width = whole(header, "width", line);
  const int players = whole(header, "players", line);
  if (height < 1 || width < 1 || players < 1) fail(line, "the board or the player count is empty");
  const json& seats = array(header, "seats", line);
  if (seats.size() != static_cast<std::size_t>(players)) fail(line, "'seats' does not list every player");
  for (const json& seat : seats) {
    if (!seat.is_object() || !seat.contains("label") || !seat["label"].is_string()) fail(line, "a seat has no label");
  }
}

// A round record: the board of the header's size, a record per player, the
// bombs and the events, with the fields the page draws.
void check_round(const json& record, const json& header, int expected, std::size_t line) {
  if (whole(record, "round", line) != expected) fail(line, "expected round " + std::to_string(expected));
  const json& cells = array(record, "cells", line);
  if (cells.size() != header["height"].get<std::size_t>()) fail(line, "'cells' does not have the header's height");
  for (const json& row : cells) {
    if (!row.is_array() || row.size() != header["width"].get<std::size_t>()) {
      fail(line, "a row of 'cells' does not have the header's width");
    }
    for (const json& code : row) {
      if (!code.is_number_integer()) fail(line, "a cell is not a whole number");
    }
  }
  const json& players = array(record, "players", line);
  if (players.size() != header["players"].get<std::size_t>()) fail(line, "'players' does not list every player");
  for (const json& player : players) {
    if (!player.is_object()) fail(line, "a player is not an object");
    for (const char* key : {"x", "y", "power", "bombs_left", "bomb_capacity", "moves_per_turn", "moves_used"}) {
      whole(player, key, line);
    }
    if (!player.contains("alive") || !player["alive"].is_boolean()) fail(line, "a player has no 'alive'");
  }
  for (const json& bomb : array(record, "bombs", line)) {
    if (!bomb.is_object()) fail(line, "a bomb is not an object");
    for (const char* key : {"x", "y", "fuse", "power", "owner"}) whole(bomb, key, line);
  }
  for (const json& event : array(record, "events", line)) {
    if (!event.is_object() || !event.contains("type") || !event["type"].is_string()) fail(line, "an event has no type");
  }
}

}  // namespace

json read_match_log(std::string_view text) {
  json header;
  json rounds = json::array();
  json final_record;  // null until the final record
  json note;  // null unless the log ends in the middle of a line
  std::size_t line = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const bool last_unended = end == std::string_view::npos;
    std::string_view content = text.substr(0, end);
    text = last_unended ? std::string_view() : text.substr(end + 1);
    ++line;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!final_record.is_null()) fail(line, "a record after the final record");
    json record = json::parse(content, nullptr, false);
    if (record.is_discarded() && last_unended && !header.is_null()) {
      // The arena writes a line and its end at once: a match stopped while
      // writing leaves a piece of its last record, and the rounds before it stand.
      note = "the log ends in the middle of line " + std::to_string(line) + ", a record cut short: the page holds " +
             "the rounds before it";
      break;
    }
    if (record.is_discarded() || !record.is_object()) fail(line, "not a JSON object");
    try {
      if (header.is_null()) {
        check_header(record, line);
        header = std::move(record);
        continue;
      }
      const std::string type = record.value("type", "");
      if (type == "round") {
        check_round(record, header, static_cast<int>(rounds.size()), line);
        rounds.push_back(std::move(record));
      } else if (type == "final") {
        if (rounds.empty()) fail(line, "a final record before any round");
        final_record = std::move(record);
      } else {
        fail(line, "unknown record type '" + type + "'");
      }
    } catch (const json::exception& e) {
      fail(line, e.what());  // a field of the wrong type
    }
  }
  if (header.is_null()) throw LogError("the log is empty");
  if (rounds.empty()) throw LogError("the log has no round record");
  return {{"header", std::move(header)},
          {"rounds", std::move(rounds)},
          {"final", std::move(final_record)},
          {"note", std::move(note)}};
}

}  // namespace arena::replay
