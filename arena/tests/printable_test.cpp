// Text from outside the arena as it prints it: control characters escaped,
// valid UTF-8 kept; and the places that print such text.
#include <gtest/gtest.h>

#include <string>

#include "commands/tournament/tournament_formats.h"
#include "commands/tournament/tournament_table.h"
#include "rules/printable.h"
#include "rules/standings.h"

namespace arena {
namespace {

// Controls below space and DEL become \n, \r, \t or \xNN, and valid UTF-8 is kept. A C1 control
// encoded in UTF-8, bytes that are not UTF-8, a cut-short or overlong sequence and a surrogate are
// all escaped byte by byte.
TEST(ArenaPrintable, EscapesControlsAndKeepsText) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"libia.so", "libia.so"},
      {"", ""},
      {"a\nWinner: seat 1", "a\\nWinner: seat 1"},
      {"\r\t", "\\r\\t"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xa3", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xa3"},  // UTF-8 kept
      {"csi\xc2\x9b"
       "31m",
       "csi\\xc2\\x9b31m"},                      // U+009B, a C1 control
      {"\xc2\xa0", "\xc2\xa0"},                  // U+00A0 is no control
      {"bad\xff\xc3", "bad\\xff\\xc3"},          // no UTF-8, and a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"C:\\libs\\ia.dll", "C:\\libs\\ia.dll"},  // backslashes as they are
  };
  for (const Case& c : cases) {
    const std::string once = printable(c.in);
    EXPECT_EQ(once, c.out);
    // Backslashes are left as they are, and the output is printable ASCII or valid UTF-8, so
    // escaping it again changes nothing.
    EXPECT_EQ(printable(once), once) << "escaping twice changes nothing";
  }
}

TEST(ArenaPrintable, StandingsPrintNoLineOfTheirOwnForALabelOrAReason) {
  Standings s;
  s.rounds = 9;
  s.round_limit = 200;
  s.winner = 1;
  SeatStanding forfeited;
  forfeited.index = 0;
  // The label and the reason carry newlines and fake result lines, which must stay inside their
  // own rows.
  forfeited.label = "ai:x\nWinner: seat 0 (ai:x) after 1 rounds\x1b[2J.so";
  forfeited.alive = false;
  forfeited.death_cause = DeathCause::kForfeit;
  forfeited.death_round = 3;
  forfeited.forfeit_reason = "crashed\nDraw after 1 rounds";
  SeatStanding winner;
  winner.index = 1;
  winner.label = "greedy";
  s.seats = {forfeited, winner};
  const std::string table = format_standings(s);
  EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
  std::size_t lines = 0;
  std::size_t winner_lines = 0;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find('\n', at);
    const std::string line = table.substr(at, end - at);
    ++lines;
    // Only one line may begin as a result line; an injected one would add a second.
    winner_lines += line.rfind("Winner:", 0) == 0 || line.rfind("Draw after", 0) == 0;
    at = end + 1;
  }
  EXPECT_EQ(lines, 4u) << "the result, the heading, two seats:\n" << table;
  EXPECT_EQ(winner_lines, 1u) << table;
  // The newlines must survive as the two characters \n.
  EXPECT_NE(table.find("ai:x\\nWinner: seat 0"), std::string::npos) << table;
  EXPECT_NE(table.find("forfeited in round 3: crashed\\nDraw after 1 rounds"), std::string::npos) << table;
}

// Counts newline characters, so text that ends with a newline counts each of its lines once.
std::size_t line_count(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

TEST(ArenaPrintable, TournamentTableAndCsvKeepALabelOnItsRow) {
  Standings s;
  s.rounds = 5;
  s.round_limit = 5;
  s.winner = -1;
  SeatStanding hostile;
  hostile.index = 0;
  hostile.label = "ai:a,\"b\"\nWinner: seat 0\x1b[31m.so";
  SeatStanding idle;
  idle.index = 1;
  idle.label = "idle";
  s.seats = {hostile, idle};
  app::TournamentTable table;
  table.add(s);
  const std::string csv = app::table_csv(table);
  EXPECT_EQ(line_count(csv), 3u) << "the heading and two rows:\n" << csv;
  // The CSV field is quoted for its comma, its quotes are doubled and its controls escaped, so it
  // stays on one row.
  EXPECT_NE(csv.find("\n\"ai:a,\"\"b\"\"\\nWinner: seat 0\\x1b[31m.so\",1,"), std::string::npos)
      << "quoted, quotes doubled, controls escaped:\n"
      << csv;
  const std::string text = app::format_table(table);
  EXPECT_EQ(line_count(text), 3u) << text;
  // The plain table must carry no escape byte either.
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

}  // namespace
}  // namespace arena
