// Tournaments with copies of the real library on two threads, in child
// processes and loaded in this process: each seat's trace holds its own turns
// only, and traces go unless kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/tournament/tournament_runner.h"
#include "commands/tournament/tournament_seats.h"
#include "test_files.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

using namespace test_files;

LibrarySeatSettings settings(bool in_process) {
  LibrarySeatSettings s;
  s.in_process = in_process;
  s.helper = beside_test(ARENA_TEST_SEAT_HELPER);
  return s;
}

std::vector<Standings> play(const TournamentSeats& seats, int matches) {
  TournamentPlan plan;
  plan.game.round_limit = 80;
  plan.game.players = 4;
  plan.matches = matches;
  plan.jobs = 2;
  TournamentHooks hooks;
  hooks.make_seats = [&](int index, std::uint64_t seed) { return seats.make(index, seed); };
  hooks.match_done = [&](int index) { seats.match_done(index); };
  return play_tournament(plan, hooks);
}

// Three library seats, so their calls on the two threads often overlap.
const std::vector<SeatChoice> kSeats = {SeatChoice{SeatChoice::Kind::kDefaultLibrary, {}, {}, {}},
                                        SeatChoice{SeatChoice::Kind::kDefaultLibrary, {}, {}, {}},
                                        SeatChoice{SeatChoice::Kind::kBot, "greedy", {}, {}},
                                        SeatChoice{SeatChoice::Kind::kDefaultLibrary, {}, {}, {}}};

TEST(ArenaTournamentLibrary, EachTraceHoldsItsOwnSeatsTurnsOnTwoThreads) {
  ASSERT_TRUE(fs::exists(built_library())) << built_library();
  // In this process, the calls of the two threads would mix their output
  // without the lock; enough matches that they would often overlap.
  const struct {
    bool in_process;
    int matches;
  } cases[] = {{true, 16}, {false, 3}};
  const std::string banner = "\n###############################################\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in_process ? "in this process" : "in child processes");
    const fs::path traces = fresh_folder("tournament-traces");
    const TournamentSeats seats(kSeats, built_library(), settings(c.in_process), traces, true);
    const std::vector<Standings> results = play(seats, c.matches);
    for (int i = 0; i < c.matches; ++i) {
      for (int k : {0, 1, 3}) {
        SCOPED_TRACE("match " + std::to_string(i) + ", seat " + std::to_string(k));
        const Standings& match = results[static_cast<std::size_t>(i)];
        EXPECT_TRUE(match.seats[static_cast<std::size_t>(k)].forfeit_reason.empty());
        const std::string trace = read_file(seats.match_folder(i) / ("seat" + std::to_string(k) + ".txt"));
        const std::string id = "ID=" + std::to_string(k) + "\n";
        long long banners = 0;
        for (std::size_t at = trace.find(banner); at != std::string::npos; at = trace.find(banner, at + 1)) {
          ++banners;
          EXPECT_EQ(trace.compare(at + banner.size(), id.size(), id), 0) << "at byte " << at;
        }
        EXPECT_GT(banners, 0);
        EXPECT_EQ(banners, match.seats[static_cast<std::size_t>(k)].timed_turns) << "one banner per turn played";
      }
    }
    fs::remove_all(traces);
  }
}

TEST(ArenaTournamentLibrary, TracesGoWithTheirMatchUnlessKept) {
  const fs::path traces = fresh_folder("tournament-gone");
  const TournamentSeats seats(kSeats, built_library(), settings(false), traces, false);
  play(seats, 2);
  EXPECT_TRUE(fs::is_empty(traces));
  fs::remove_all(traces);
}

}  // namespace
}  // namespace arena::app
