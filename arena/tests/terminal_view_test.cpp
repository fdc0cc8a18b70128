// The human seat played from scripted keys, the live view's frames, and the
// key decoder; tests/terminal_test.sh drives the real terminal through tmux.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/match/human_seat.h"
#include "commands/match/live_view.h"
#include "commands/terminal/keys.h"
#include "rules/bots.h"
#include "rules/match.h"

namespace arena::app {
namespace {

using terminal::char_key;
using terminal::Key;
using terminal::ScriptedKeys;
using terminal::special_key;

// The keys are built once and shared by all the cases below, which put them into their scripted
// key lists.
const Key kEnter = special_key(Key::Kind::kEnter);
const Key kUp = special_key(Key::Kind::kUp);
const Key kDown = special_key(Key::Kind::kDown);
const Key kRight = special_key(Key::Kind::kRight);

// A 9 x 9 board without blocks: player 0 starts at (1, 1), player 1 at (7, 7).
GameConfig open_board() {
  // block_percent 0 leaves only the border walls and the fixed pillars, such as the one at (2, 2),
  // so each case's path is decided by those alone.
  GameConfig c;
  c.height = 9;
  c.width = 9;
  c.players = 2;
  c.block_percent = 0;
  return c;
}

// Keeps every HumanTurn the seat shows, in order, so a test can check the last message and the
// moves left, or the first countdown.
class RecordedScreen final : public HumanDisplay {
 public:
  void show_turn(const HumanTurn& turn) override { turns.push_back(turn); }
  std::vector<HumanTurn> turns;
};

// x is the row and y the column: j adds one to x.
struct HumanTurnCase {
  const char* name;
  std::vector<Key> keys;
  int x, y;  // where player 0 ends the turn
  int moves_left;
  int bombs_on_board;
  const char* last_message;  // part of the last message shown
};

// A turn starts with 3 moves and one bomb; dropping costs no move. For "arrows move too", Down
// goes to (2, 1) and then (3, 1), and Up comes back to (2, 1), so 3 - 3 = 0 moves are left. In "no
// move past the moves left", three Downs reach (4, 1) and the fourth is refused.
TEST(ArenaHumanSeat, KeysMoveDropAndEndTheTurnByTheRules) {
  const std::vector<HumanTurnCase> cases = {
      {"j moves down one row (x + 1)", {char_key('j'), kEnter}, 2, 1, 2, 0, "moved to (2, 1)"},
      {"arrows move too", {kDown, kDown, kUp, kEnter}, 2, 1, 0, 0, "moved to (2, 1)"},
      {"l moves right one column (y + 1)", {char_key('l'), kEnter}, 1, 2, 2, 0, "moved to (1, 2)"},
      {"up into the border wall is refused", {kUp, kEnter}, 1, 1, 3, 0, "cannot go to (0, 1): a wall"},
      {"a pillar is refused", {kDown, kRight, kEnter}, 2, 1, 2, 0, "cannot go to (2, 2): a wall"},
      {"no move past the moves left", {kDown, kDown, kDown, kDown, kEnter}, 4, 1, 0, 0, "no moves left"},
      {"b drops a bomb where the player stands", {char_key('b'), kEnter}, 1, 1, 3, 1, "bomb dropped at (1, 1)"},
      {"a second bomb is refused", {char_key('b'), char_key('l'), char_key('b'), kEnter}, 1, 2, 2, 1, "no bomb left"},
      {"the player leaves its bomb but cannot walk back onto it",
       {char_key('b'), char_key('l'), char_key('h'), kEnter},
       1,
       2,
       2,
       1,
       "cannot go to (1, 1): a bomb"},
  };
  // Each case gets a new game so that moves, bombs and position do not carry over from the case
  // before.
  for (const HumanTurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(open_board());
    game.begin_round();
    game.begin_turn(0);
    PlayerPort port(game, 0);
    ScriptedKeys keys(c.keys);
    RecordedScreen screen;
    StopRequest stop;
    // No time limit is given, so Enter is what ends the turn, as the check on keys.used() expects.
    HumanSeat seat(keys, screen, stop, std::nullopt);
    seat.play_turn(port);

    // All keys used, Enter last, means the seat neither stopped before Enter nor read past it.
    EXPECT_EQ(keys.used(), c.keys.size()) << "Enter ends the turn, not before";
    EXPECT_EQ(port.position_x(0), c.x);
    EXPECT_EQ(port.position_y(0), c.y);
    EXPECT_EQ(port.deplacements_restants(), c.moves_left);
    // The bomb count is read from the game itself, not through the port, so a drop must reach the
    // board.
    EXPECT_EQ(static_cast<int>(game.bombs().size()), c.bombs_on_board);
    EXPECT_FALSE(stop.requested);
    ASSERT_FALSE(screen.turns.empty());
    // The message is matched as a substring; moves_left is also checked as shown on the screen.
    EXPECT_NE(screen.turns.back().message.find(c.last_message), std::string::npos) << screen.turns.back().message;
    EXPECT_EQ(screen.turns.back().moves_left, c.moves_left);
  }
}

TEST(ArenaHumanSeat, ActionsAreTheGamesEventsLikeAnySeats) {
  // What the match log records: the move and the drop, as player 0's.
  Game game(open_board());
  game.begin_round();
  game.begin_turn(0);
  PlayerPort port(game, 0);
  ScriptedKeys keys({char_key('j'), char_key('b'), kEnter});
  RecordedScreen screen;
  StopRequest stop;
  HumanSeat(keys, screen, stop, std::nullopt).play_turn(port);
  // Exactly two events: j gives a move and b gives a drop, while Enter records nothing.
  ASSERT_EQ(game.events().size(), 2U);
  EXPECT_EQ(game.events()[0].kind, EventKind::kMove);
  // The move event's cell is the board index of (2, 1), where j took player 0.
  EXPECT_EQ(game.events()[0].cell, game.index(2, 1));
  EXPECT_EQ(game.events()[1].kind, EventKind::kDrop);
  EXPECT_EQ(game.events()[1].player, 0);
}

TEST(ArenaHumanSeat, QuitAndSignalsStopTheMatch) {
  // The same script is run once with q and once with an interrupt key in second place.
  for (const bool by_signal : {false, true}) {
    Game game(open_board());
    game.begin_round();
    game.begin_turn(0);
    PlayerPort port(game, 0);
    ScriptedKeys keys({char_key('j'), by_signal ? special_key(Key::Kind::kInterrupt) : char_key('q'), kEnter});
    RecordedScreen screen;
    StopRequest stop;
    HumanSeat(keys, screen, stop, std::nullopt).play_turn(port);
    // Only two keys are read: the seat stops at q or at the interrupt, so the Enter after it is
    // never used.
    EXPECT_EQ(keys.used(), 2U);
    EXPECT_TRUE(stop.requested);
    // interrupted tells a signal apart from a quit by key.
    EXPECT_EQ(stop.interrupted, by_signal);
    EXPECT_EQ(port.position_x(0), 2) << "what was done before stays done";
  }
}

TEST(ArenaHumanSeat, TheTurnEndsWhenTheTimeLimitRunsOut) {
  Game game(open_board());
  game.begin_round();
  game.begin_turn(0);
  PlayerPort port(game, 0);
  ScriptedKeys keys({char_key('j')});  // then nothing, never Enter
  RecordedScreen screen;
  StopRequest stop;
  // A 30 ms limit ends the turn although Enter never comes.
  HumanSeat(keys, screen, stop, std::chrono::milliseconds(30)).play_turn(port);
  EXPECT_EQ(port.position_x(0), 2);
  ASSERT_FALSE(screen.turns.empty());
  ASSERT_TRUE(screen.turns.front().seconds_left.has_value());
  // The first countdown shown for 30 ms is 1, so part of a second is shown as a whole second.
  EXPECT_EQ(*screen.turns.front().seconds_left, 1);
}

// A match of two idle bots on the open board, for frames.
Match idle_match() {
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(make_bot("idle", 1));
  seats.push_back(make_bot("idle", 2));
  return Match(open_board(), std::move(seats));
}

// Each line ends in a newline, so a search can anchor on a row start, such as "\n 0 ###".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ArenaLiveView, CellsCannotBeMisread) {
  Match match = idle_match();
  Game& g = match.game();
  // The fourth argument shows as the bomb's count: this bomb is drawn "(2)".
  g.place_bomb(3, 1, 0, 2, 6);
  g.place_bomb(1, 3, 0, 4, 6);
  g.place_player(1, 1, 3);  // player 1 on the bomb at (1, 3)
  g.place_player(0, 5, 5);
  // Every cell is three characters: walls "###", a bomb "(n)", a player "P" and its number, then
  // "*" when on a bomb, "+" when sharing the cell, or a space.
  const std::vector<std::pair<std::pair<int, int>, std::string>> cells = {
      {{0, 0}, "###"}, {{2, 2}, "###"}, {{3, 1}, "(2)"}, {{1, 3}, "P1*"}, {{5, 5}, "P0 "}, {{1, 1}, "   "}};
  for (const auto& [at, text] : cells) {
    EXPECT_EQ(cell_text(g, g.index(at.first, at.second)), text) << at.first << ", " << at.second;
  }
  // Player 1 joins player 0 at (5, 5): the lower number is shown with "+" for the other.
  g.place_player(1, 5, 5);
  EXPECT_EQ(cell_text(g, g.index(5, 5)), "P0+");
  g.set_terrain(3, 3, Terrain::kBlock);
  g.set_terrain(3, 5, Terrain::kBonusPower);
  EXPECT_EQ(cell_text(g, g.index(3, 3)), "[ ]");
  EXPECT_EQ(cell_text(g, g.index(3, 5)), "+p ");
}

TEST(ArenaLiveView, TheFrameHasTheRoundTheLegendAndTheKeys) {
  Match match = idle_match();
  match.start();
  ViewState state;
  const std::vector<std::string> lines = render_frame(match, state, {40, 120}, false);
  const std::string text = joined(lines);
  // open_board sets no round limit, and the frame shows 200 as the limit.
  EXPECT_EQ(lines[0].rfind("Round 0 of 200", 0), 0U) << lines[0];
  for (const char* part : {"Legend:", "### wall", "[ ] block", "~~~ fire", "(3) bomb, 3 rounds left", "P1* on a bomb",
                           "x1 where player 1 died", "space pause/resume", "q stop", "P0 idle", "alive at (1, 1)"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Without colour the frame holds no ESC byte; with colour it holds ANSI sequences that start
  // with ESC [.
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no colour asked";
  EXPECT_NE(joined(render_frame(match, state, {40, 120}, true)).find("\x1b["), std::string::npos);
}

TEST(ArenaLiveView, DeadPlayersShowWhereTheyDied) {
  Match match = idle_match();
  match.start();
  // The count of 1 makes the bomb go off in the round played next, and its fire reaches (7, 7)
  // from (6, 7).
  match.game().place_bomb(6, 7, 0, 1, 6);  // goes off this round, next to player 1 at (7, 7)
  match.play_round();
  ASSERT_FALSE(match.game().player(1).alive);
  const Game& g = match.game();
  EXPECT_EQ(cell_text(g, g.index(7, 7)), "x1 ");
  const std::string text = joined(render_frame(match, ViewState{}, {40, 120}, false));
  // The row label takes 3 columns, then 3 per cell: the wall, six empty cells (18 spaces), "x1 ",
  // then the wall.
  EXPECT_NE(text.find(" 7 ###                  x1 ###"), std::string::npos) << text;
  EXPECT_NE(text.find("dead in round 1 at (7, 7) (x1 on the board): killed by P0"), std::string::npos) << text;
}

TEST(ArenaLiveView, ABoardTooLargeForTheTerminalIsSaidSoUnderTheRound) {
  Match match = idle_match();
  match.start();
  struct Case {
    terminal::Size size;
    bool fits;
  };
  // The 9 x 9 board needs 3 + 27 columns and 1 + 1 + 9 rows.
  const std::string message = joined(render_frame(match, ViewState{}, {10, 80}, false));
  EXPECT_NE(message.find("needs 30 x 11, has 80 x 10 (columns x rows)"), std::string::npos) << message;
  // Size is rows then columns: 30 columns fit and 29 do not, 11 rows fit and 10 do not.
  for (const Case c : {Case{{40, 30}, true}, Case{{40, 29}, false}, Case{{11, 80}, true}, Case{{10, 80}, false},
                       Case{{3, 20}, false}, Case{{1, 10}, false}}) {
    SCOPED_TRACE(std::to_string(c.size.rows) + " x " + std::to_string(c.size.columns));
    const std::vector<std::string> lines = render_frame(match, ViewState{}, c.size, true);
    ASSERT_FALSE(lines.empty());
    // Whatever the size, the frame never has more lines than the terminal has rows, and the round
    // line comes first.
    EXPECT_LE(static_cast<int>(lines.size()), c.size.rows);
    EXPECT_NE(lines[0].find("Round 0"), std::string::npos) << lines[0];
    const std::string text = joined(render_frame(match, ViewState{}, c.size, false));
    // The board's top row, row 0 opening with a wall, is drawn only when the board fits.
    EXPECT_EQ(text.find("\n 0 ###") != std::string::npos, c.fits) << text;
    // With a single row only the round line has room, so the notice is checked from 2 rows up.
    if (!c.fits && c.size.rows >= 2) {
      EXPECT_NE(text.find("Board too large"), std::string::npos) << text;
    }
    for (const std::string& line : render_frame(match, ViewState{}, c.size, false)) {
      EXPECT_LE(static_cast<int>(line.size()), c.size.columns) << line;
    }
  }
}

// A library seat whose file name and loader message carry control
// characters, and that forfeits before round 1.
class HostileNameSeat final : public Seat {
 public:
  // The label carries a newline, a fake result line and a clear-screen sequence, which must reach
  // the frame only as escaped text.
  std::string label() const override { return "ai:x\nWinner: seat 1\x1b[2J.so"; }
  std::string kind() const override { return "library"; }
  // Forfeiting in start puts the loader text, with an OSC title sequence, a bell and a carriage
  // return, into the frame before round 1.
  void start(PlayerPort&) override { forfeit("cannot load '\x1b]0;title\a'\r"); }
  void play_turn(PlayerPort&) override {}
};

TEST(ArenaLiveView, OutsideTextIsShownEscaped) {
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(std::make_unique<HostileNameSeat>());
  seats.push_back(make_bot("idle", 2));
  Match match(open_board(), std::move(seats));
  match.start();
  const std::vector<std::string> lines = render_frame(match, ViewState{}, {40, 160}, false);
  const std::string text = joined(lines);
  EXPECT_NE(text.find("P0 ai:x\\nWinner: seat 1\\x1b[2J.so"), std::string::npos) << text;
  // The bell is written as \x07 and the carriage return as \r.
  EXPECT_NE(text.find("forfeited: cannot load '\\x1b]0;title\\x07'\\r"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  EXPECT_EQ(text.find('\a'), std::string::npos) << text;
  // An escaped newline leaves each frame line a single terminal line.
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(ArenaLiveView, AHumansTurnShowsItsMovesAndBombsLeft) {
  Match match = idle_match();
  match.start();
  ViewState state;
  // The fields go into the line below in order: player 0 at (1, 1), 2 moves, 1 bomb, the message,
  // and 7 seconds left.
  state.human = HumanTurn{0, 1, 1, 2, 1, "cannot go to (0, 1): a wall", 7};
  const std::string text = joined(render_frame(match, state, {40, 120}, false));
  for (const char* part : {"P0 to play (human)", "P0, your turn at (1, 1): 2 moves left, 1 bomb left, 7 s left",
                           "b: bomb", "Enter: end the turn", "cannot go to (0, 1): a wall"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(ArenaTerminalKeys, BytesDecodeIntoKeys) {
  struct Case {
    std::vector<std::string> chunks;  // as read() returns them
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {{"\x1b[A\x1b[B\x1b[C\x1b[D"}, {kUp, kDown, kRight, special_key(Key::Kind::kLeft)}},
      {{"\x1bOA"}, {kUp}},
      {{"q b\r\n"}, {char_key('q'), char_key(' '), char_key('b'), kEnter, kEnter}},
      {{"\x1b[", "C"}, {kRight}},                     // a sequence cut between two reads
      {{"\x1b[1;5C+"}, {kRight, char_key('+')}},      // with modifiers
      {{"\x1b[3~n"}, {char_key('n')}},                // a key that means nothing here
      {{"\x1b"}, {special_key(Key::Kind::kEscape)}},  // a lone ESC
  };
  for (const Case& c : cases) {
    terminal::KeyDecoder decoder;
    std::vector<Key> got;
    for (const std::string& chunk : c.chunks) {
      decoder.feed(chunk);
      while (auto key = decoder.pop()) got.push_back(*key);
    }
    // flush ends the input, so bytes still held as a possible sequence, such as the lone ESC of
    // the last case, are decoded as well.
    decoder.flush();
    while (auto key = decoder.pop()) got.push_back(*key);
    EXPECT_EQ(got, c.keys) << c.chunks[0];
  }
}

}  // namespace
}  // namespace arena::app
