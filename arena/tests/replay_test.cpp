// The replay page made from a match log: the data it embeds, the traces laid
// out by round, the page being self-contained, and logs that cannot be replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/replay/replay_assets.h"
#include "commands/replay/replay_command.h"
#include "commands/replay/replay_file.h"
#include "commands/replay/replay_log.h"
#include "commands/replay/replay_page.h"
#include "commands/replay/trace_turns.h"
#include "ia/host_api.h"
#include "rules/bots.h"
#include "rules/match.h"
#include "rules/match_log.h"
#include "rules/rng.h"

namespace arena::replay {
namespace {

using nlohmann::json;

// Each turn in a trace file starts with this banner line. split_trace_turns cuts the trace at
// every banner and drops whatever comes before the first one.
constexpr std::string_view kBanner = "\n###############################################\n";

// A short seeded match of bots on a small board, watched by `observer`.
Standings play_bot_match(MatchObserver& observer) {
  // A 7 x 9 board: x runs 0 to 6 and y runs 0 to 8, which is why the refusal messages below quote
  // 'outside 0 to 6'. The 30-round limit keeps the log short.
  GameConfig config;
  config.height = 7;
  config.width = 9;
  config.seed = 3;
  config.round_limit = 30;
  std::vector<std::unique_ptr<Seat>> seats;
  const char* names[] = {"greedy", "random", "idle"};
  // Seat i is the bot names[i]. Its seed is derived from the match seed with 1 + i, so seats 0, 1
  // and 2 use 1, 2 and 3.
  for (std::size_t i = 0; i < 3; ++i) seats.push_back(make_bot(names[i], derive_seed(config.seed, 1 + i)));
  Match match(config, std::move(seats));
  // The observer is attached before run, so it sees the whole match from the header on.
  match.add_observer(observer);
  return match.run();
}

// Captures the JSON-lines log in memory, one record per line: the header, then one record per
// round, then the final record, as ReadsEveryRecordOfAMatch checks.
std::string bot_match_log() {
  std::ostringstream text;
  JsonLinesLog log(text);
  play_bot_match(log);
  return text.str();
}

// Every line is parsed on its own, so the text must be whole records with no blank lines;
// json::parse throws on anything else.
std::vector<json> records_of(const std::string& log) {
  std::vector<json> records;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
  return records;
}

// dump writes each record on one line with no newline inside, so the result reads back as a log
// with one record per line.
std::string log_of(const std::vector<json>& records) {
  std::string text;
  for (const json& r : records) text += r.dump() + "\n";
  return text;
}

// The JSON block of a page, parsed.
json embedded_data(const std::string& page) {
  // The block is found by its exact opening tag, and the JSON is whatever lies between that tag
  // and the next closing script tag. A page with no such block gives null, so a comparison fails
  // instead of the parse throwing.
  const std::string open = "<script type=\"application/json\" id=\"replay-data\">";
  const std::size_t begin = page.find(open);
  if (begin == std::string::npos) return nullptr;
  const std::size_t end = page.find("</script>", begin);
  return json::parse(page.substr(begin + open.size(), end - begin - open.size()));
}

// The search restarts one byte after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ArenaReplayLog, ReadsEveryRecordOfAMatch) {
  const std::string log = bot_match_log();
  const std::vector<json> records = records_of(log);
  const json data = read_match_log(log);
  EXPECT_EQ(data["header"], records.front());
  EXPECT_EQ(data["final"], records.back());
  // Everything between the header and the final record is a round record.
  ASSERT_EQ(data["rounds"].size(), records.size() - 2);
  // Round 0 is logged before any play, so there is one more round record than the final count: a
  // final reporting 12 rounds follows 13 round records.
  EXPECT_EQ(data["rounds"].size(), data["final"]["rounds"].get<std::size_t>() + 1);
  // Round r sits in record r + 1, right after the header.
  for (std::size_t r = 0; r < data["rounds"].size(); ++r) EXPECT_EQ(data["rounds"][r], records[r + 1]);
}

// Stopping after a whole line is a cut log, not an error: the rounds read are kept and the result
// stays null.
TEST(ArenaReplayLog, ALogCutShortStillReplaysWithoutAResult) {
  std::vector<json> records = records_of(bot_match_log());
  records.resize(4);  // header, rounds 0 to 2
  std::string text = log_of(records);
  // Turns every line end into "\r\n". The search resumes at at + 2, past the inserted '\r' and its
  // '\n', so no newline is met twice.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  // Trailing blank lines are accepted as well.
  const json data = read_match_log(text + "\n\n");
  EXPECT_EQ(data["rounds"].size(), 3u);
  EXPECT_TRUE(data["final"].is_null());
}

TEST(ArenaReplayLog, ALogCutMidLineReplaysItsWholeRoundsWithANote) {
  const std::vector<json> records = records_of(bot_match_log());
  // The two records that are not rounds are the header and the final record.
  const std::size_t round_count = records.size() - 2;
  // The first case cuts round 3, so at least four rounds must exist.
  ASSERT_GT(round_count, 3u);
  struct Case {
    const char* what;
    std::size_t whole_records;  // the records before the cut line
    std::size_t rounds;         // the round records the page then holds
    bool has_final;
  };
  // Traced: with whole_records 4, the header and rounds 0 to 2 stay whole and round 3 is cut,
  // leaving 3 rounds. Cutting the last round leaves one round fewer than were played. Cutting the
  // final record keeps every round but still gives no result.
  const Case cases[] = {
      {"in round 3", 4, 3, false},
      {"in the last round", records.size() - 2, round_count - 1, false},
      {"in the final record", records.size() - 1, round_count, false},
  };
  for (const Case& c : cases) {
    const std::vector<json> whole(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(c.whole_records));
    const std::string cut_line = records[c.whole_records].dump();
    // The pieces are one byte, half the line, and all but its last byte. A dump ends in '}', so
    // even the longest piece is unfinished JSON.
    for (const std::size_t kept : {std::size_t{1}, cut_line.size() / 2, cut_line.size() - 1}) {
      const json data = read_match_log(log_of(whole) + cut_line.substr(0, kept));
      EXPECT_EQ(data["rounds"].size(), c.rounds) << c.what << ", " << kept << " bytes";
      EXPECT_EQ(data["final"].is_null(), !c.has_final) << c.what;
      ASSERT_TRUE(data["note"].is_string()) << c.what;
      EXPECT_NE(data["note"].get<std::string>().find("line " + std::to_string(c.whole_records + 1)), std::string::npos)
          << data["note"];
    }
  }
  // A whole log carries no note.
  EXPECT_TRUE(read_match_log(log_of(records))["note"].is_null());
  // Only the last line may be a piece: one that ends, or a cut header, is no match log.
  const std::string header_line = records[0].dump();
  // The first text has a piece followed by a whole round. The second ends its piece with a
  // newline. The third is half of the header line with nothing before it.
  for (const std::string& text :
       {log_of({records[0], records[1]}) + "{\"type\":\"rou\n" + records[2].dump() + "\n",
        log_of({records[0], records[1]}) + "{\"type\":\"rou\n", header_line.substr(0, header_line.size() / 2)}) {
    EXPECT_THROW(read_match_log(text), LogError) << text.substr(0, 60);
  }
  // Cut inside round 0: nothing to replay.
  EXPECT_THROW(read_match_log(log_of({records[0]}) + records[1].dump().substr(0, 40)), LogError);
}

TEST(ArenaReplayLog, LogsThatCannotBeReplayedAreRefusedWithTheLine) {
  const std::vector<json> good = records_of(bot_match_log());
  struct Case {
    const char* what;
    std::function<void(std::vector<json>&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"empty", [](std::vector<json>& r) { r.clear(); }, "the log is empty"},
      {"no round", [](std::vector<json>& r) { r.resize(1); }, "no round record"},
      {"no header", [](std::vector<json>& r) { r.erase(r.begin()); }, "line 1: the log does not start with a header"},
      {"a round missing", [](std::vector<json>& r) { r.erase(r.begin() + 3); }, "line 4: expected round 2"},
      {"short row", [](std::vector<json>& r) { r[2]["cells"][1].erase(0); }, "line 3: a row of 'cells'"},
      {"rows missing", [](std::vector<json>& r) { r[2]["cells"].erase(0); }, "line 3: 'cells' does not have"},
      {"a player missing", [](std::vector<json>& r) { r[2]["players"].erase(0); }, "line 3: 'players'"},
      {"no power", [](std::vector<json>& r) { r[2]["players"][0].erase("power"); }, "line 3: no whole number 'power'"},
      {"text fuse",
       [](std::vector<json>& r) {
         // Every field of this bomb is well formed except the fuse, which is text, so only the
         // fuse check can refuse the record.
         r[2]["bombs"] = json::array({{{"x", 1}, {"y", 1}, {"fuse", "3"}, {"power", 6}, {"owner", 0}}});
       },
       "line 3: no whole number 'fuse'"},
      {"typeless event",
       [](std::vector<json>& r) {
         r[2]["events"] = json::array({{{"player", 0}}});
       },
       "line 3: an event has no type"},
      {"type of the wrong kind", [](std::vector<json>& r) { r[2]["type"] = 5; }, "line 3: "},
      {"unknown record", [](std::vector<json>& r) { r[2]["type"] = "intermission"; }, "line 3: unknown record type"},
      {"after the final", [](std::vector<json>& r) { r.push_back(r[1]); }, "a record after the final record"},
      {"a seat missing", [](std::vector<json>& r) { r[0]["seats"].erase(0); }, "line 1: 'seats'"},
      {"too many players", [](std::vector<json>& r) { r[0]["players"] = 9; }, "line 1: 'players' is 9, outside 1 to 4"},
      {"text seed", [](std::vector<json>& r) { r[0]["seed"] = "3"; }, "line 1: 'seed' is not a number"},
      {"a player off the board", [](std::vector<json>& r) { r[2]["players"][1]["x"] = 7; },
       "line 3: player 1: 'x' is 7, outside 0 to 6"},
      {"players out of order", [](std::vector<json>& r) { r[2]["players"][0]["index"] = 2; },
       "line 3: player 0: 'index' is 2"},
      {"text turn time", [](std::vector<json>& r) { r[2]["players"][0]["turn_ms"] = "fast"; },
       "line 3: player 0: 'turn_ms' is not a number"},
      {"a bomb of no seat",
       [](std::vector<json>& r) {
         // The same bomb as in the text-fuse case, except that owner 3 is one past the last of the
         // three seats.
         r[2]["bombs"] = json::array({{{"x", 1}, {"y", 1}, {"fuse", 3}, {"power", 6}, {"owner", 3}}});
       },
       "line 3: bomb 0: 'owner' is 3, outside 0 to 2"},
      {"a move from nowhere",
       [](std::vector<json>& r) {
         // The move has 'to' but no 'from', so the check of 'from' is what refuses it.
         r[2]["events"] = json::array({{{"type", "move"}, {"player", 0}, {"to", {1, 2}}, {"steps", 1}}});
       },
       "line 3: event 0 (move): 'from' is not a cell"},
      {"a move off the board",
       [](std::vector<json>& r) {
         // 'from' is on the board, while 'y' of 'to' is 90, far past the last column 8.
         r[2]["events"] =
             json::array({{{"type", "move"}, {"player", 0}, {"from", {1, 1}}, {"to", {1, 90}}, {"steps", 1}}});
       },
       "line 3: event 0 (move): 'to': 'y' is 90"},
      {"a numbered reason",
       [](std::vector<json>& r) {
         r[2]["events"] = json::array({{{"type", "forfeit"}, {"player", 1}, {"x", 1}, {"y", 1}, {"reason", 11}}});
       },
       "line 3: event 0 (forfeit): 'reason' is not text"},
      {"a killer of no seat",
       [](std::vector<json>& r) {
         // A killer of -1 lies below seat 0, so it names no seat.
         r[2]["events"] =
             json::array({{{"type", "death"}, {"player", 1}, {"x", 1}, {"y", 1}, {"killer", -1}, {"suicide", false}}});
       },
       "line 3: event 0 (death): 'killer' is -1"},
      {"an unknown event",
       [](std::vector<json>& r) {
         r[2]["events"] = json::array({{{"type", "teleport"}, {"x", 1}, {"y", 1}}});
       },
       "line 3: event 0: unknown event type 'teleport'"},
      {"a winner of no seat", [](std::vector<json>& r) { r.back()["winner"] = 3; },
       "final record: 'winner' is 3, outside 0 to 2"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good records, so no spoil carries over into the
    // next case.
    std::vector<json> records = good;
    c.spoil(records);
    try {
      read_match_log(log_of(records));
      // A log that reads without throwing is reported and the loop goes on, so one accepted case
      // does not hide the others.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const LogError& e) {
      // Only a substring of the message is checked, so a message may say more than the case lists.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Each text is a single line: text that is not JSON, valid JSON that is not an object, and a
  // header object that is never closed. As the only line, the last one is a cut header, refused as
  // above.
  for (const char* text : {"not json\n", "[1, 2]\n", "{\"type\":\"header\"\n"}) {
    EXPECT_THROW(read_match_log(text), LogError) << text;
  }
}

// Deep nesting would run the parser or the page's writer out of stack: a
// line nested past the limit is refused before it is parsed, wherever the
// nesting is; brackets inside a string are text.
TEST(ArenaReplayLog, DeepNestingIsRefusedBeforeParsing) {
  const std::vector<json> records = records_of(bot_match_log());
  // 100000 levels, far past the limit of 32 that the message names.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string header = records[0].dump();
  // Inserted before the header's closing brace, so the nesting sits inside a field of an otherwise
  // valid record.
  header.insert(header.size() - 1, ",\"deep\":" + deep);
  std::string round = records[1].dump();
  round.insert(round.size() - 1, ",\"deep\":" + deep);
  // The nesting appears in the header, in a round, and in a trailing piece with no newline. A cut
  // last line would otherwise be dropped with a note, yet the depth check still refuses it.
  for (const std::string& text : {header + "\n" + log_of({records[1]}), log_of({records[0]}) + round + "\n",
                                  log_of({records[0], records[1]}) + deep}) {
    try {
      read_match_log(text);
      ADD_FAILURE() << "accepted";
    } catch (const LogError& e) {
      EXPECT_NE(std::string(e.what()).find("nested more than 32 deep"), std::string::npos) << e.what();
    }
  }
  std::vector<json> bracketed = records;
  // The label holds 1000 '[' followed by a quote and a brace inside a string. dump escapes the
  // quote, so the depth count must skip string contents, escaped quotes included, for this log to
  // read.
  bracketed[0]["seats"][0]["label"] = std::string(1000, '[') + "\"{";
  EXPECT_EQ(read_match_log(log_of(bracketed))["header"]["seats"][0]["label"], bracketed[0]["seats"][0]["label"]);
}

// A seat whose label and forfeit reason carry what a library could put in
// them: the arena's own log of it replays.
class ForfeitingSeat final : public Seat {
 public:
  // The label holds a newline, a double quote, brackets and an ESC control character.
  std::string label() const override { return "ai:odd\nWinner: seat 0 \"[{<\x1b.so"; }
  std::string kind() const override { return "library"; }
  void start(PlayerPort&) override {}
  // The seat forfeits on its first turn, giving a reason that holds control characters and a
  // closing script tag.
  void play_turn(PlayerPort&) override { forfeit("cannot load '\x1b]0;\a': </script>\n"); }
};

TEST(ArenaReplayLog, TheArenasLogOfAHostileSeatReplays) {
  std::ostringstream text;
  {
    JsonLinesLog log(text);
    GameConfig config;
    std::vector<std::unique_ptr<Seat>> seats;
    seats.push_back(std::make_unique<ForfeitingSeat>());
    seats.push_back(make_bot("greedy", 1));
    // A default GameConfig sets the board and the limits.
    Match match(config, std::move(seats));
    match.add_observer(log);
    match.run();
  }
  const json data = read_match_log(text.str());
  // The log writes control characters as visible escapes: the newline becomes backslash-n and ESC
  // becomes \x1b, while the quote and brackets stay as they are.
  EXPECT_EQ(data["header"]["seats"][0]["label"], "ai:odd\\nWinner: seat 0 \"[{<\\x1b.so");
  const std::string page = replay_page(data);
  // The forfeit is the first event of round 1, the first round with turns. BEL comes back as \x07,
  // and the closing tag survives inside the data without ending the block, since the block still
  // parses.
  EXPECT_EQ(embedded_data(page)["rounds"][1]["events"][0]["reason"], "cannot load '\\x1b]0;\\x07': </script>\\n");
}

TEST(ArenaReplayTrace, SplitsATraceIntoTurnsAtEachBanner) {
  // Text before the first banner is dropped, and a turn whose body is only its ID line is still
  // kept.
  const std::string trace = "left over\n" + std::string(kBanner) + "ID=1\nfirst\n" + std::string(kBanner) + "ID=1\n" +
                            std::string(kBanner) + "ID=1\nlast\n";
  const std::vector<std::string> turns = split_trace_turns(trace);
  EXPECT_EQ(turns, (std::vector<std::string>{"ID=1\nfirst\n", "ID=1\n", "ID=1\nlast\n"}));
  EXPECT_TRUE(split_trace_turns("no banner at all\n").empty());
  // Each byte of 0x80 and up becomes two UTF-8 bytes: 0xE9 becomes C3 A9 and 0xFF becomes C3 BF.
  // Bytes of 0x7F and below stay as one byte.
  EXPECT_EQ(latin1_to_utf8("mapping_termin\xE9 \x7F\xFF"), "mapping_termin\xC3\xA9 \x7F\xC3\xBF");
}

TEST(ArenaReplayTrace, LaysTurnsOnTheRoundsTheSeatBeganAlive) {
  // Seat 1 dies in round 2: it played rounds 1 and 2, not 3.
  json rounds = json::array();
  // Four round records, 0 to 3: seat 1 shows alive in records 0 and 1 and dead from record 2 on. A
  // turn lands on round r when record r - 1 shows the seat alive, so rounds 1 and 2 qualify, round
  // 3 does not, and round 0 gets none.
  for (const bool alive : {true, true, false, false}) {
    rounds.push_back({{"players", json::array({{{"alive", true}}, {{"alive", alive}}})}});
  }
  const json data = {{"rounds", rounds}};
  const auto turns = [](std::initializer_list<const char*> ids) {
    std::string trace;
    // Each turn is a banner, its ID line, and a body holding a Latin-1 byte so the conversion can
    // be checked.
    for (const char* id : ids) trace += std::string(kBanner) + id + "\nplan\xE9\n";
    return trace;
  };

  // Two turns for two rounds played land on rounds 1 and 2, converted to UTF-8. The other rounds
  // stay null and there is no note.
  const json both = trace_by_round(turns({"ID=1", "ID=1"}), 1, data);
  EXPECT_EQ(both["rounds"], json::array({nullptr, "ID=1\nplan\xC3\xA9\n", "ID=1\nplan\xC3\xA9\n", nullptr}));
  EXPECT_TRUE(both["note"].is_null());

  // With fewer turns than were played, the turns fill the rounds from the first one, the rest stay
  // null, and a note counts them.
  const json one = trace_by_round(turns({"ID=1"}), 1, data);
  EXPECT_EQ(one["rounds"], json::array({nullptr, "ID=1\nplan\xC3\xA9\n", nullptr, nullptr}));
  EXPECT_EQ(one["note"], "the trace file holds 1 of the 2 turns played");

  struct Refused {
    std::string trace;
    const char* note;
  };
  // The refused traces are: too many turns, a turn carrying another seat's ID, and ID=12. ID=12
  // starts like the seat's own ID=1 but is not it, so IDs are matched whole.
  const Refused refused[] = {
      {turns({"ID=1", "ID=1", "ID=1"}), "holds 3 turns but the seat played 2"},
      {turns({"ID=1", "ID=0"}), "turns of another seat"},
      {turns({"ID=12"}), "turns of another seat"},
  };
  for (const Refused& r : refused) {
    const json laid = trace_by_round(r.trace, 1, data);
    // A refused trace lays no turns at all, only its note.
    EXPECT_TRUE(laid["rounds"].empty());
    EXPECT_NE(laid["note"].get<std::string>().find(r.note), std::string::npos) << laid["note"];
  }
}

TEST(ArenaReplayPage, EmbedsTheWholeLogTheScriptAndTheStyle) {
  const std::string log = bot_match_log();
  // An empty path means there is no trace folder.
  const std::string page = replay_from_log(log, {});
  json expected = read_match_log(log);
  // There is one entry per seat, and a seat that is not a library gets null.
  expected["traces"] = json::array({nullptr, nullptr, nullptr});  // bots write no trace
  EXPECT_EQ(embedded_data(page), expected);
  EXPECT_NE(page.find(assets::kScript), std::string::npos);
  EXPECT_NE(page.find(assets::kStyle), std::string::npos);
  EXPECT_EQ(page.find("@@"), std::string::npos);
  // rfind from position 0 can match only at the start, so the page must begin with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(count_of(page, "</script>"), 2u);  // the data's block and the script's
}

// The codes the page's script reads are the public header's, every one of
// them, and come before the script that reads them.
TEST(ArenaReplayPage, GivesTheScriptEveryContentCodeOfTheHeader) {
  std::string expected = "const CONTENT_CODES = { ";
// Each NAME, value pair of the macro adds "NAME: value, ". The last ", " is cut below and the
// object is closed.
#define EXPECTED_CODE(NAME, value) expected += #NAME ": " + std::to_string(value) + ", ";
  IA_CONTENT_CODES(EXPECTED_CODE)
#undef EXPECTED_CODE
  expected.resize(expected.size() - 2);
  expected += " };\n";
  EXPECT_EQ(assets::kContentCodes, expected);
  const std::string page = replay_from_log(bot_match_log(), {});
  const std::size_t codes = page.find(expected);
  ASSERT_NE(codes, std::string::npos);
  EXPECT_LT(codes, page.find(assets::kScript));
}

TEST(ArenaReplayPage, NeedsNothingFromTheNetwork) {
  const std::string page = replay_from_log(bot_match_log(), {});
  // The strings cover web addresses, attributes that load a file, CSS imports and fetch calls;
  // none of them may appear in the page.
  for (const char* reference : {"http:", "https:", "//cdn", "src=", "href=", "@import", "url(", "fetch("}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
}

TEST(ArenaReplayPage, TextFromTheLogCannotCloseTheDataBlock) {
  std::vector<json> records = records_of(bot_match_log());
  // The label tries to close the data block, open a new script and start an HTML comment.
  records[0]["seats"][1]["label"] = "</script><script>alert(1)</script><!--";
  const std::string page = replay_from_log(log_of(records), {});
  // Only the data block's and the script's closing tags are found, yet the label parses back
  // unchanged. The page must therefore write the label in a form that is not a literal tag.
  EXPECT_EQ(count_of(page, "</script>"), 2u);
  EXPECT_EQ(embedded_data(page)["header"]["seats"][1]["label"], records[0]["seats"][1]["label"]);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
}

TEST(ArenaReplayPage, LibrarySeatsGetTheirTurnsFromTheTraceFolder) {
  namespace fs = std::filesystem;
  std::vector<json> records = records_of(bot_match_log());
  // Marking a seat as a library makes the page look for its trace file; seat 1 stays a bot.
  records[0]["seats"][0]["kind"] = "library";
  records[0]["seats"][2]["kind"] = "library";  // with no trace file
  const fs::path folder = fs::temp_directory_path() / "arena-replay-test-traces";
  fs::create_directories(folder);
  // Trace files are named by seat index. This one is written in binary with a Latin-1 byte, which
  // comes back as UTF-8 below.
  std::ofstream(folder / "seat0.txt", std::ios::binary) << kBanner << "ID=0\nmapping_termin\xE9\n";

  const json traces = embedded_data(replay_from_log(log_of(records), folder))["traces"];
  // The single turn lands on round 1.
  EXPECT_EQ(traces[0]["rounds"][1], "ID=0\nmapping_termin\xC3\xA9\n");
  EXPECT_TRUE(traces[1].is_null());
  EXPECT_NE(traces[2]["note"].get<std::string>().find("no trace file"), std::string::npos);
  // With no folder given, a library seat gets a note instead of turns.
  const json without_folder = embedded_data(replay_from_log(log_of(records), {}))["traces"];
  EXPECT_NE(without_folder[0]["note"].get<std::string>().find("no trace folder"), std::string::npos);
  // The folder is removed so that a later run starts without its trace file.
  fs::remove_all(folder);
}

TEST(ArenaReplayPage, AMatchPastTheLogCapKeepsItsFirstRoundsAndItsResult) {
  const std::filesystem::path page = std::filesystem::temp_directory_path() / "arena-replay-test-cut.html";
  // The third argument caps the log at 3000, small enough that this match runs past the cap. The
  // recorder is the match's observer, and write puts the page at page.
  ReplayRecorder recorder(page, {}, 3000);
  const Standings standings = play_bot_match(recorder);
  recorder.write();
  const json data = embedded_data(read_file(page));
  // The match must run long enough for the cap to cut it.
  ASSERT_GT(standings.rounds, 6);
  // Some first rounds stay, fewer than were played, while the final record keeps the full round
  // count.
  EXPECT_GE(data["rounds"].size(), 2u);
  EXPECT_LT(data["rounds"].size(), static_cast<std::size_t>(standings.rounds));
  EXPECT_EQ(data["final"]["rounds"], standings.rounds);
  std::filesystem::remove(page);
}

}  // namespace
}  // namespace arena::replay
