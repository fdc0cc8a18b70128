/*
 * Turns a match log's JSON-lines text into the checked data the replay page embeds. read_match_log
 * takes one line at a time, skips blank lines and rejects deeply nested ones before parsing. It
 * hands each object to add_record, which checks the first as the header and every later one as a
 * round, numbered from 0 in order, or as the final record. Each check_* function uses Fields to
 * test the fields the page draws, with ranges from the header's height, width and player count.
 * Every failure is thrown as LogError, except that a last line cut mid-record ends the data with a
 * note.
 */
#include "commands/replay/replay_log.h"

#include <cstdint>
#include <string>

#include "rules/game.h"

namespace arena::replay {
namespace {

using nlohmann::json;

// The arena's records nest four deep; a line nested far deeper is no log of
// its, and parsing or walking it could run out of stack.
constexpr int kMaxNesting = 32;

[[noreturn]] void fail(std::size_t line, const std::string& what) {
  throw LogError("line " + std::to_string(line) + ": " + what);
}

// Counts the nesting of arrays and objects outside strings, without
// parsing: true as soon as it passes `limit`.
bool nests_deeper_than(std::string_view text, int limit) {
  // A quote outside a string opens one, and a backslash inside a string skips the next character,
  // so brackets in text such as "a[b" do not count. Closers are not matched to openers; this only
  // bounds depth before json::parse recurses. With limit 32, the 33rd open bracket returns true.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The fields of one object of a record, each checked for the type (and
// range) the page relies on; a field that fails is named, with where it is.
class Fields {
 public:
  // `where` goes straight before each message to name the place, e.g. "player 1: ". The object is
  // held by reference; cell builds a Fields from a temporary and uses it within the same
  // expression.
  Fields(const json& object, std::size_t line, std::string where)
      : object_(object), line_(line), where_(std::move(where)) {
    if (!object.is_object()) fail(line_, where_ + "is not an object");
  }

  const json* find(const char* key) const {
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
  }
  // Unsigned values above INT64_MAX are clamped to INT64_MAX before the range test, so they fail
  // as out of range instead of wrapping to negative. The default range is int's, so the cast never
  // truncates: 4000000000 fails with "outside -2147483648 to 2147483647".
  int whole(const char* key, std::int64_t low = INT32_MIN, std::int64_t high = INT32_MAX) const {
    const json* value = find(key);
    if (value == nullptr || !value->is_number_integer()) fail(line_, where_ + "no whole number '" + key + "'");
    const std::int64_t n =
        value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX ? INT64_MAX : value->get<std::int64_t>();
    if (n < low || n > high) {
      fail(line_, where_ + "'" + key + "' is " + std::to_string(n) + ", outside " + std::to_string(low) + " to " +
                      std::to_string(high));
    }
    return static_cast<int>(n);
  }
  void boolean(const char* key) const {
    const json* value = find(key);
    if (value == nullptr || !value->is_boolean()) fail(line_, where_ + "'" + key + "' is not true or false");
  }
  // With or_null, a null value passes as well as text.
  void text(const char* key, bool or_null = false) const {
    const json* value = find(key);
    if (value == nullptr || !(value->is_string() || (or_null && value->is_null()))) {
      fail(line_, where_ + "'" + key + "' is not text" + (or_null ? " nor null" : ""));
    }
  }
  // Optional: absent, null or a number.
  void number_or_null(const char* key) const {
    const json* value = find(key);
    if (value != nullptr && !value->is_null() && !value->is_number()) {
      fail(line_, where_ + "'" + key + "' is not a number");
    }
  }
  // A cell of the board: [x, y].
  void cell(const char* key, int height, int width) const {
    // The pair is rebuilt as an {x, y} object so on_board's checks apply, giving messages such as
    // "event 2 (move): 'from': 'x' is 5, outside 0 to 4".
    const json* value = find(key);
    if (value == nullptr || !value->is_array() || value->size() != 2 || !(*value)[0].is_number_integer() ||
        !(*value)[1].is_number_integer()) {
      fail(line_, where_ + "'" + key + "' is not a cell [x, y]");
    }
    Fields(json{{"x", (*value)[0]}, {"y", (*value)[1]}}, line_, where_ + "'" + key + "': ").on_board(height, width);
  }
  void on_board(int height, int width) const {
    // x is checked against height and y against width, so x picks the row: on a board 5 high and 7
    // wide, x runs 0 to 4 and y runs 0 to 6.
    whole("x", 0, height - 1);
    whole("y", 0, width - 1);
  }

 private:
  const json& object_;
  std::size_t line_;
  std::string where_;
};

// Header and round fields at top level, with no place prefix in the message.
int whole(const json& record, const char* key, std::size_t line) { return Fields(record, line, "").whole(key); }

const json& array(const json& record, const char* key, std::size_t line) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_array()) fail(line, std::string("no array '") + key + "'");
  return *found;
}

// Empty when 'type' is missing or not a string, which then fails as a missing header or an unknown
// record type.
std::string record_type(const json& record) {
  const auto found = record.find("type");
  return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The seed may be absent, null or any number; each seat needs only a string label, which the page
// title reads.
void check_header(const json& header, std::size_t line) {
  if (record_type(header) != "header") fail(line, "the log does not start with a header record");
  const Fields fields(header, line, "");
  fields.whole("height", 1, kMaxSide);
  fields.whole("width", 1, kMaxSide);
  const int players = fields.whole("players", 1, kMaxPlayers);
  fields.number_or_null("seed");
  const json& seats = array(header, "seats", line);
  if (seats.size() != static_cast<std::size_t>(players)) fail(line, "'seats' does not list every player");
  for (const json& seat : seats) {
    if (!seat.is_object() || !seat.contains("label") || !seat["label"].is_string()) fail(line, "a seat has no label");
  }
}

// The fields the page reads from each kind of event.
void check_event(const json& event, std::size_t index, int height, int width, int players, std::size_t line) {
  if (!event.is_object() || !event.contains("type") || !event["type"].is_string()) fail(line, "an event has no type");
  const std::string type = event["type"].get<std::string>();
  const Fields e(event, line, "event " + std::to_string(index) + " (" + type + "): ");
  const int last_player = players - 1;
  if (type == "move") {
    e.whole("player", 0, last_player);
    e.cell("from", height, width);
    e.cell("to", height, width);
    e.whole("steps", 0);
    return;
  }
  // Every event but a move carries its own x and y; these are checked before the type is matched,
  // so an unknown type with coordinates off the board fails on those first.
  e.on_board(height, width);
  if (type == "drop") {
    e.whole("player", 0, last_player);
    e.whole("power", 0);
  } else if (type == "explosion") {
    e.whole("owner", 0, last_player);
    e.whole("power", 0);
    e.boolean("chained");
  } else if (type == "bonus_taken" || type == "bonus_destroyed") {
    // bonus_taken names the taker as 'player' and bonus_destroyed as 'by'; either must be a seat.
    // 'code' may be any int, and 'bonus' may be null.
    e.whole(type == "bonus_taken" ? "player" : "by", 0, last_player);
    e.whole("code");
    e.text("bonus", true);
  } else if (type == "block_destroyed") {
    e.whole("by", 0, last_player);
    e.text("revealed", true);
  } else if (type == "death") {
    e.whole("player", 0, last_player);
    e.whole("killer", 0, last_player);
    e.boolean("suicide");
  } else if (type == "forfeit") {
    e.whole("player", 0, last_player);
    e.text("reason");
  } else {
    fail(line, "event " + std::to_string(index) + ": unknown event type '" + type + "'");
  }
}

// The grid must be exactly height rows of width entries each; a cell only has to be an integer.
void check_cells(const json& record, int height, int width, std::size_t line) {
  const json& cells = array(record, "cells", line);
  if (cells.size() != static_cast<std::size_t>(height)) fail(line, "'cells' does not have the header's height");
  for (const json& row : cells) {
    if (!row.is_array() || row.size() != static_cast<std::size_t>(width)) {
      fail(line, "a row of 'cells' does not have the header's width");
    }
    for (const json& code : row) {
      if (!code.is_number_integer()) fail(line, "a cell is not a whole number");
    }
  }
}

void check_players(const json& record, int height, int width, int player_count, std::size_t line) {
  const json& players = array(record, "players", line);
  if (players.size() != static_cast<std::size_t>(player_count)) fail(line, "'players' does not list every player");
  for (std::size_t p = 0; p < players.size(); ++p) {
    const json& player = players[p];
    if (!player.is_object()) fail(line, "a player is not an object");
    const Fields fields(player, line, "");
    // These five need only fit in an int. Then 'index' must equal the position in the array (the
    // third entry says 2), and x and y must be on the board, for dead players too.
    for (const char* key : {"power", "bombs_left", "bomb_capacity", "moves_per_turn", "moves_used"}) fields.whole(key);
    const Fields placed(player, line, "player " + std::to_string(p) + ": ");
    placed.whole("index", static_cast<std::int64_t>(p), static_cast<std::int64_t>(p));
    placed.on_board(height, width);
    if (!player.contains("alive") || !player["alive"].is_boolean()) fail(line, "a player has no 'alive'");
    placed.number_or_null("turn_ms");
  }
}

// The bomb list may be empty; fuse and power can be any int, and the owner must be a seat.
void check_bombs(const json& record, int height, int width, int player_count, std::size_t line) {
  const json& bombs = array(record, "bombs", line);
  for (std::size_t b = 0; b < bombs.size(); ++b) {
    if (!bombs[b].is_object()) fail(line, "a bomb is not an object");
    const Fields fields(bombs[b], line, "");
    for (const char* key : {"fuse", "power"}) fields.whole(key);
    const Fields placed(bombs[b], line, "bomb " + std::to_string(b) + ": ");
    placed.whole("owner", 0, player_count - 1);
    placed.on_board(height, width);
  }
}

// A round record: the board of the header's size, a record per player, the
// bombs and the events, with the fields the page draws.
void check_round(const json& record, const json& header, int expected, std::size_t line) {
  // `expected` is the number of rounds kept so far, so rounds must be numbered 0, 1, 2... with no
  // gap or repeat. The header's values are read without checks because check_header passed them.
  if (whole(record, "round", line) != expected) fail(line, "expected round " + std::to_string(expected));
  const int height = header["height"].get<int>();
  const int width = header["width"].get<int>();
  const int player_count = header["players"].get<int>();
  check_cells(record, height, width, line);
  check_players(record, height, width, player_count, line);
  check_bombs(record, height, width, player_count, line);
  const json& events = array(record, "events", line);
  for (std::size_t i = 0; i < events.size(); ++i) check_event(events[i], i, height, width, player_count, line);
}

// A winner may be absent or null; otherwise it must be a seat. Rounds may be 0 or more, not
// compared with the rounds kept.
void check_final(const json& record, const json& header, std::size_t line) {
  const Fields fields(record, line, "final record: ");
  fields.whole("rounds", 0);
  const json* winner = fields.find("winner");
  if (winner != nullptr && !winner->is_null()) fields.whole("winner", 0, header["players"].get<int>() - 1);
}

// Takes the next line off `text`, without its end (nor a '\r' before it).
std::string_view take_line(std::string_view& text, bool& last_unended) {
  // With no '\n' left, the whole rest is the line and `text` becomes empty, ending the caller's
  // loop: "a\r\nb" gives "a", then "b" with last_unended set.
  const std::size_t end = text.find('\n');
  last_unended = end == std::string_view::npos;
  std::string_view content = text.substr(0, end);
  text = last_unended ? std::string_view() : text.substr(end + 1);
  if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  return content;
}

// A parsed record, after the header: checked and kept where it belongs.
void add_record(json record, json& header, json& rounds, json& final_record, std::size_t line) {
  // The first record must be the header; after it only round and final records pass, and a final
  // needs a round before it. A json::exception from a get or index becomes a LogError for this
  // line.
  try {
    if (header.is_null()) {
      check_header(record, line);
      header = std::move(record);
      return;
    }
    const std::string type = record_type(record);
    if (type == "round") {
      check_round(record, header, static_cast<int>(rounds.size()), line);
      rounds.push_back(std::move(record));
    } else if (type == "final") {
      if (rounds.empty()) fail(line, "a final record before any round");
      check_final(record, header, line);
      final_record = std::move(record);
    } else {
      fail(line, "unknown record type '" + type + "'");
    }
  } catch (const json::exception& e) {
    fail(line, e.what());  // a field of the wrong type
  }
}

}  // namespace

json read_match_log(std::string_view text) {
  json header;
  json rounds = json::array();
  json final_record;  // null until the final record
  json note;          // null unless the log ends in the middle of a line
  std::size_t line = 0;
  while (!text.empty()) {
    bool last_unended = false;
    const std::string_view content = take_line(text, last_unended);
    ++line;
    // Lines of only spaces and tabs are skipped but still counted, so line numbers match the file.
    if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
    // Once a final record is kept, any later non-blank line fails.
    if (!final_record.is_null()) fail(line, "a record after the final record");
    if (nests_deeper_than(content, kMaxNesting)) {
      fail(line, "arrays and objects nested more than " + std::to_string(kMaxNesting) + " deep");
    }
    // Parsing without exceptions: bad JSON comes back as a discarded value.
    json record = json::parse(content, nullptr, false);
    // Only a last line without a line end, after a valid header, is forgiven; the same bad text
    // anywhere else, or a cut header, fails below.
    if (record.is_discarded() && last_unended && !header.is_null()) {
      // The arena writes a line and its end at once: a match stopped while
      // writing leaves a piece of its last record, and the rounds before it stand.
      note = "the log ends in the middle of line " + std::to_string(line) + ", a record cut short: the page holds " +
             "the rounds before it";
      break;
    }
    if (record.is_discarded() || !record.is_object()) fail(line, "not a JSON object");
    add_record(std::move(record), header, rounds, final_record, line);
  }
  // A text of only blank lines has no header, and a header alone has no rounds; both fail without
  // a line number.
  if (header.is_null()) throw LogError("the log is empty");
  if (rounds.empty()) throw LogError("the log has no round record");
  return {{"header", std::move(header)},
          {"rounds", std::move(rounds)},
          {"final", std::move(final_record)},
          {"note", std::move(note)}};
}

}  // namespace arena::replay
