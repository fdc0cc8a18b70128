// Library seats that try to get more than their share: game actions before
// round 1 are refused, in process and in a child; the arena times every call
// itself and reads the child's processor clock, so time burnt between turns
// counts; a time bank pays for calls past the turn limit until it runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosting/isolated_library_seat.h"
#include "hosting/library_seat.h"
#include "rules/bots.h"
#include "rules/match.h"
#include "test_files.h"

namespace arena {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test_files::beside_test;
using test_files::read_file;

fs::path helper() { return beside_test(ARENA_SEAT_HELPER); }

// in_child picks IsolatedLibrarySeat, run through the helper with limits; otherwise LibrarySeat
// loads the library in this process and limits go unused.
std::unique_ptr<Seat> library_seat(bool in_child, const char* library, const fs::path& trace,
                                   IsolationLimits limits = {}) {
  if (in_child) return std::make_unique<IsolatedLibrarySeat>(beside_test(library), trace, helper(), limits);
  return std::make_unique<LibrarySeat>(beside_test(library), trace);
}

// The library against an idle bot on the default board.
Standings play_against_idle(std::unique_ptr<Seat> seat, int rounds) {
  // Default board and players; only the round limit changes.
  GameConfig config;
  config.round_limit = rounds;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(std::move(seat));
  seats.push_back(make_bot("idle", 1));
  Match match(config, std::move(seats));
  return match.run();
}

// Runs both seat kinds. match.start() runs init_ia, whose move and bomb must answer 0 and leave
// the player on (1,1) with no bomb. The same drop in turn 1 answers 1 and puts one bomb on the
// board.
TEST(ArenaFairPlay, ActionsInInitIaAnswerZeroAndChangeNothing) {
  for (const bool in_child : {false, true}) {
    SCOPED_TRACE(in_child ? "in a child process" : "in process");
    const fs::path traces = test_files::fresh_folder(in_child ? "init-child" : "init-here", "arena-fair-play-");
    const fs::path trace = traces / "seat0.txt";
    GameConfig config;
    std::vector<std::unique_ptr<Seat>> seats;
    seats.push_back(library_seat(in_child, ARENA_ACTS_IN_INIT_LIBRARY, trace));
    seats.push_back(make_bot("idle", 1));
    {
      Match match(config, std::move(seats));
      match.start();
      const Game& game = match.game();
      EXPECT_TRUE(game.bombs().empty()) << "no bomb before round 1";
      EXPECT_EQ(game.x_of(game.player(0).cell), 1);
      EXPECT_EQ(game.y_of(game.player(0).cell), 1) << "the player is still on its start cell";
      EXPECT_EQ(game.player(0).bombs_dropped, 0);
      ASSERT_TRUE(match.play_round());
      EXPECT_EQ(game.bombs().size(), 1u) << "in a turn, the same call drops a bomb";
    }
    const std::string printed = read_file(trace);
    EXPECT_NE(printed.find("init_ia: aller_xy 0 poser_bombe 0\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("turn 1: poser_bombe 1\n"), std::string::npos) << printed;
    fs::remove_all(traces);
  }
}

// Three rounds of a library that burns 200 ms each turn. Each call's wall time and the child's
// processor clock must both show the burn, with bounds a little below 200 ms.
TEST(ArenaFairPlay, TheArenaTimesEachCallAndReadsTheChildsClock) {
  const fs::path traces = test_files::fresh_folder("slow", "arena-fair-play-");
  const Standings standings = play_against_idle(library_seat(true, ARENA_SLOW_TURNS_LIBRARY, traces / "seat0.txt"), 3);
  const SeatStanding& slow = standings.seats[0];
  ASSERT_TRUE(slow.forfeit_reason.empty()) << slow.forfeit_reason;
  EXPECT_EQ(slow.timed_turns, 3);
  EXPECT_GE(slow.mean_turn_ms, 190.0) << "each turn burns 200 ms";
  EXPECT_GE(slow.max_turn_ms, slow.mean_turn_ms);
  ASSERT_TRUE(slow.cpu_known);
#ifndef _WIN32
  EXPECT_GE(slow.mean_cpu_ms, 150.0);
  EXPECT_GE(slow.cpu_total_ms, 3 * 150.0);
#endif
  // A bot has no cpu_time, so cpu_known stays false for it.
  EXPECT_FALSE(standings.seats[1].cpu_known) << "a bot has no clock of its own";
  const std::string table = format_standings(standings);
  EXPECT_NE(table.find("wall ms mean/max  cpu ms mean/max"), std::string::npos) << table;
  fs::remove_all(traces);
}

#ifndef _WIN32
// The library's own thread burns while tour() only sleeps: the child's
// clock has it, turn by turn. The sandbox refuses a thread (sandbox_test),
// so the seat plays without it here.
TEST(ArenaFairPlay, ProcessorTimeBetweenCallsCountsAgainstTheSeat) {
  const fs::path traces = test_files::fresh_folder("busy", "arena-fair-play-");
  IsolationLimits unsandboxed;
  unsandboxed.sandbox = false;
  const Standings standings =
      play_against_idle(library_seat(true, ARENA_BUSY_BETWEEN_TURNS_LIBRARY, traces / "seat0.txt", unsandboxed), 12);
  const SeatStanding& busy = standings.seats[0];
  ASSERT_TRUE(busy.forfeit_reason.empty()) << busy.forfeit_reason;
  ASSERT_TRUE(busy.cpu_known);
  EXPECT_GE(busy.cpu_total_ms, 250.0) << "the thread's 300 ms";
  // tour() itself only sleeps, so a turn adding 20 ms or more of processor time shows the thread's
  // burning counted at that turn.
  EXPECT_GE(busy.max_cpu_ms, 20.0) << "some turn took the thread's time in";
  fs::remove_all(traces);
}
#endif

// With no bank, the first 200 ms turn breaks the 100 ms limit and forfeits in round 1. With a 2000
// ms bank, each turn overruns by at least 100 ms, so the bank pays for at most 20 turns and the
// seat forfeits by round 21. Round 1 is always paid, and 40 rounds leave room.
TEST(ArenaFairPlay, TheTimeBankPaysForLateCallsUntilItRunsOut) {
  struct Case {
    milliseconds bank;
    int first_round_lost;  // at the latest
    int last_round_lost;
    const char* reason;
  } cases[] = {
      {milliseconds(0), 1, 1, "no answer within 0.1 s"},
      {milliseconds(2000), 2, 21, "ran out of its time bank (2 s per match beyond the 0.1 s turn limit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bank " + std::to_string(c.bank.count()) + " ms");
    const fs::path traces = test_files::fresh_folder("bank", "arena-fair-play-");
    IsolationLimits limits;
    limits.turn_limit = milliseconds(100);
    limits.time_bank = c.bank;
    const Standings standings =
        play_against_idle(library_seat(true, ARENA_SLOW_TURNS_LIBRARY, traces / "seat0.txt", limits), 40);
    const SeatStanding& slow = standings.seats[0];
    EXPECT_EQ(slow.death_cause, DeathCause::kForfeit);
    EXPECT_EQ(slow.forfeit_reason, c.reason);
    EXPECT_GE(slow.death_round, c.first_round_lost) << "the bank paid for the turns before";
    EXPECT_LE(slow.death_round, c.last_round_lost) << "each turn draws at least 100 ms";
    fs::remove_all(traces);
  }
}

}  // namespace
}  // namespace arena
