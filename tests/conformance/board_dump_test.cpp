// The text dump of the mirror: per x a separator, a glyph line and a danger
// line, one six-character field per y.
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>

#include "library_fixture.h"

namespace ia_test {
namespace {

using BoardDump = LibraryTest;

// Two rows of the mirror, x = 0 then x = 1, each written as a separator, a glyph line and a danger
// line with one field per y; code 0 draws as a player and each level is printed as its number.
constexpr const char* kTwoByTwoDump =
    "-----+-----+\n"
    " -_- | ### |\n"
    " 3   | 0   |\n"
    "-----+-----+\n"
    " (*) |     |\n"
    " 3   | 3   |\n";

// The dump only reads the mirror: it makes no host call and leaves the cell contents as they were
// set.
TEST_F(BoardDump, TwoByTwoMirrorGivesExactlySixLines) {
  start_game(2, 2);
  set_mirror(0, 0, 0, 3);
  set_mirror(0, 1, CASE_MUR, 0);
  set_mirror(1, 0, CASE_BOMBE, 3);
  set_mirror(1, 1, CASE_VIDE, 3);
  draw_map();
  EXPECT_EQ(trace.text(), kTwoByTwoDump);
  EXPECT_EQ(host.call_log(), Log{});
  EXPECT_EQ(map[1][1].contenu, CASE_VIDE);
}

// A bomb at (1, 0) with delay 2 and power 4 gives level 5 - 2 = 3 to its own cell and to one cell
// each way on the board, here (0, 0) and (1, 1); the wall at (0, 1) lies off the cross and keeps
// 0, so the refreshed mirror dumps exactly like the hand-set one.
TEST_F(BoardDump, ShowsWhatTheRefreshLeavesForABombOfPowerFour) {
  start_game(2, 2);
  host.set_code(0, 0, 0);
  host.set_code(0, 1, CASE_MUR);
  host.place_bomb(1, 0, 2, 4);
  parse_map();
  draw_map();
  EXPECT_EQ(trace.text(), kTwoByTwoDump);
}

TEST_F(BoardDump, NoRowsWritesNothing) {
  // Any row count of zero or below, INT_MIN included, skips every line, separators too.
  for (const std::int32_t hauteur : {0, -1, INT_MIN}) {
    start_game(hauteur, 3);
    // Only what this dump writes is compared.
    trace.clear();
    draw_map();
    EXPECT_EQ(trace.text(), "") << "hauteur " << hauteur;
  }
}

TEST_F(BoardDump, NoColumnsWritesThreeEmptyLinesPerRow) {
  // With no columns each row still ends its three lines, so two rows give six bare newlines.
  for (const std::int32_t largeur : {0, -4}) {
    start_game(2, largeur);
    trace.clear();
    draw_map();
    EXPECT_EQ(trace.text(), "\n\n\n\n\n\n") << "largeur " << largeur;
  }
}

struct GlyphCase {
  std::int32_t code;
  const char* glyph;
};

class Glyph : public LibraryTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(Glyph, EachCodeHasItsSixCharacterField) {
  // Four players do not change the glyph: codes 4 to 9 still draw as players.
  start_game(1, 1, 4);
  set_mirror(0, 0, GetParam().code, 0);
  draw_map();
  EXPECT_EQ(trace.text(), std::string("-----+\n") + GetParam().glyph + "\n 0   |\n");
}

// Every code up to 9 is drawn as a player, whatever the player count.
INSTANTIATE_TEST_SUITE_P(
    Codes, Glyph,
    ::testing::Values(GlyphCase{INT_MIN, " -_- |"}, GlyphCase{-1, " -_- |"}, GlyphCase{0, " -_- |"},
                      GlyphCase{5, " -_- |"}, GlyphCase{9, " -_- |"}, GlyphCase{10, " [ ] |"}, GlyphCase{99, " [ ] |"},
                      GlyphCase{CASE_VIDE, "     |"}, GlyphCase{CASE_MUR, " ### |"}, GlyphCase{CASE_BLOC, " [=] |"},
                      GlyphCase{103, " [ ] |"}, GlyphCase{CASE_BONUS_BOMBE, " [ ] |"}, GlyphCase{107, " [ ] |"},
                      GlyphCase{CASE_FEU, " ^^^ |"}, GlyphCase{CASE_BOMBE, " (*) |"},
                      GlyphCase{CASE_BOMBE_JOUEUR, " O_o |"}, GlyphCase{111, " O_o |"}, GlyphCase{INT_MAX, " O_o |"}));

struct LevelCase {
  std::int32_t boom;
  const char* field;
};

class DangerField : public LibraryTest, public ::testing::WithParamInterface<LevelCase> {};

// The level is printed unpadded, so a level wider than one character widens its field past six
// characters: -2 gives seven.
TEST_P(DangerField, LevelIsPrintedAsSpaceNumberThreeSpacesBar) {
  start_game(1, 1);
  set_mirror(0, 0, CASE_VIDE, GetParam().boom);
  draw_map();
  EXPECT_EQ(trace.text(), std::string("-----+\n     |\n") + GetParam().field + "\n");
}

INSTANTIATE_TEST_SUITE_P(Levels, DangerField,
                         ::testing::Values(LevelCase{0, " 0   |"}, LevelCase{9, " 9   |"}, LevelCase{-2, " -2   |"},
                                           LevelCase{15, " 15   |"}, LevelCase{INT_MAX, " 2147483647   |"},
                                           LevelCase{INT_MIN, " -2147483648   |"}));

// Each danger field at INT_MIN is 16 characters, so 3000 columns make one 48,000-byte line that
// must come out whole.
TEST_F(BoardDump, VeryWideLinesKeepEveryByte) {
  constexpr int kColumns = 3000;  // 48,000 bytes on the danger line
  start_game(1, kColumns);
  // Even columns hold walls and odd ones are empty, so the glyph line alternates.
  for (int y = 0; y < kColumns; ++y) set_mirror(0, y, y % 2 == 0 ? CASE_MUR : CASE_VIDE, INT_MIN);
  draw_map();
  std::string expected;
  for (int y = 0; y < kColumns; ++y) expected += "-----+";
  expected += "\n";
  for (int y = 0; y < kColumns; ++y) expected += y % 2 == 0 ? " ### |" : "     |";
  expected += "\n";
  for (int y = 0; y < kColumns; ++y) expected += " -2147483648   |";
  expected += "\n";
  EXPECT_EQ(trace.text(), expected);
}

// The glyph field of a content code, as the dump defines it.
const char* glyph_as_defined(std::int32_t code) {
  // Negative codes fall here too, so every code up to 9 is drawn as a player.
  if (code <= 9) return " -_- |";
  if (code >= CASE_BOMBE_JOUEUR) return " O_o |";
  switch (code) {
    case CASE_VIDE:
      return "     |";
    case CASE_MUR:
      return " ### |";
    case CASE_BLOC:
      return " [=] |";
    case CASE_FEU:
      return " ^^^ |";
    case CASE_BOMBE:
      return " (*) |";
    // Codes 10 to 99, 103, the bonus codes and 107 all land here.
    default:
      return " [ ] |";
  }
}

// The dump as its lines are defined, one printf-formatted field at a time.
std::string dump_as_defined(std::int32_t rows, std::int32_t columns) {
  std::string text;
  // The widest field, " -2147483648   |", needs 16 bytes plus the terminator, well inside 32.
  char field[32];
  for (std::int32_t x = 0; x < rows; ++x) {
    for (std::int32_t y = 0; y < columns; ++y) text += "-----+";
    text += "\n";
    // The mirror is indexed by y first, so map[y][x] is the cell at (x, y).
    for (std::int32_t y = 0; y < columns; ++y) text += glyph_as_defined(map[y][x].contenu);
    text += "\n";
    for (std::int32_t y = 0; y < columns; ++y) {
      std::snprintf(field, sizeof field, " %d   |", map[y][x].boom);
      text += field;
    }
    text += "\n";
  }
  return text;
}

// Row counts around the dump's bands of rows, with rows whose levels all
// have one digit next to rows that hold wider levels, in every position.
TEST_F(BoardDump, EveryRowCountAndMixOfLevelWidthsGivesTheSameLines) {
  constexpr std::int32_t kCodes[] = {
      0, 3, 9, 10, 99, CASE_VIDE, CASE_MUR, CASE_BLOC, CASE_BONUS_BOMBE, CASE_FEU, CASE_BOMBE, CASE_BOMBE_JOUEUR, -7};
  constexpr std::int32_t kWideLevels[] = {-1, 10, 123, INT_MIN, INT_MAX};
  for (const std::int32_t rows : {1, 7, 8, 9, 15, 16, 17, 26}) {
    constexpr std::int32_t kColumns = 11;
    start_game(rows, kColumns);
    for (std::int32_t x = 0; x < rows; ++x) {
      for (std::int32_t y = 0; y < kColumns; ++y) {
        // Spreading the 13 codes by x * 5 + y * 3 moves each code across positions from row to
        // row; x = 1, y = 2 gives index 11, CASE_BOMBE_JOUEUR.
        const std::int32_t code = kCodes[static_cast<std::size_t>(x * 5 + y * 3) % std::size(kCodes)];
        // Every third row holds one wide level, at a column that moves.
        const bool wide = x % 3 == 1 && y == x % kColumns;
        // A wide cell takes x % 5 from the wide list, so x = 1 gets 10, x = 4 gets INT_MIN and x =
        // 7 gets 123; every other cell gets (x + y) % 10, one digit.
        const std::int32_t level =
            wide ? kWideLevels[static_cast<std::size_t>(x) % std::size(kWideLevels)] : (x + y) % 10;
        set_mirror(x, y, code, level);
      }
    }
    trace.clear();
    draw_map();
    // The trace is cleared before each run, so each comparison holds a single dump.
    EXPECT_EQ(trace.text(), dump_as_defined(rows, kColumns)) << rows << " rows";
  }
}

}  // namespace
}  // namespace ia_test
