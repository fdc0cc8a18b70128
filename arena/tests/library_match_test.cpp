// Whole matches with copies of the real player library, loaded like any
// host loads it, and the ways a library file can be refused.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/rng.h"
#include "test_files.h"

namespace arena {
namespace {

namespace fs = std::filesystem;

using namespace test_files;

// The library that lacks one export sits beside the test executable, under the file name the build
// passes in ARENA_PARTIAL_LIBRARY.
fs::path partial_library() { return platform::executable_directory() / ARENA_PARTIAL_LIBRARY; }

TEST(ArenaLibrary, DefaultMatchWithTwoCopiesOfTheLibrary) {
  ASSERT_TRUE(fs::exists(built_library())) << built_library();
  const fs::path traces = fresh_folder("traces");
  std::vector<std::unique_ptr<Seat>> seats;
  // Raw pointers to the two library seats are kept before the seats move into the match. They stay
  // valid only while the match owns the seats, inside the block below.
  LibrarySeat* copies[2];
  for (int i = 0; i < 2; ++i) {
    auto seat = std::make_unique<LibrarySeat>(built_library(), traces / ("seat" + std::to_string(i) + ".txt"));
    copies[i] = seat.get();
    seats.push_back(std::move(seat));
  }
  const GameConfig config;
  seats.push_back(make_bot("greedy", derive_seed(config.seed, 3)));
  seats.push_back(make_bot("random", derive_seed(config.seed, 4)));
  // Each seat loads its own copy of the library file, so the two paths differ.
  fs::path copy_files[2] = {copies[0]->instance().copy_path(), copies[1]->instance().copy_path()};
  EXPECT_NE(copy_files[0], copy_files[1]);
  EXPECT_TRUE(fs::exists(copy_files[0]));

  Standings standings;
  std::vector<int> turns;
  {
    Match match(config, std::move(seats));
    match.start();
    // Each copy has its own globals: each holds its own seat's index.
    EXPECT_EQ(copies[0]->instance().exported_id(), 0);
    EXPECT_EQ(copies[1]->instance().exported_id(), 1);
    while (match.play_round()) {
    }
    standings = match.finish();
    EXPECT_EQ(copies[0]->instance().exported_id(), 0);
    EXPECT_EQ(copies[1]->instance().exported_id(), 1);
    // Turn counts are read here, before the match is destroyed.
    for (int p = 0; p < 2; ++p) turns.push_back(match.game().player(p).turns_played);
  }
  EXPECT_FALSE(fs::exists(copy_files[0])) << "private copies are removed with their seats";
  EXPECT_FALSE(fs::exists(copy_files[1]));

  ASSERT_EQ(standings.seats.size(), 4u);
  EXPECT_GE(standings.rounds, 1);
  EXPECT_FALSE(format_standings(standings).empty());

  const std::string banner = "\n###############################################\n";
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("seat " + std::to_string(k));
    const std::string trace = read_file(traces / ("seat" + std::to_string(k) + ".txt"));
    int banners = 0;
    // Every banner must be followed at once by its own seat's ID line, and the banner count must
    // equal the turns that seat played.
    for (std::size_t at = trace.find(banner); at != std::string::npos; at = trace.find(banner, at + 1)) {
      ++banners;
      const std::string id = "ID=" + std::to_string(k) + "\n";
      EXPECT_EQ(trace.compare(at + banner.size(), id.size(), id), 0) << "at byte " << at;
    }
    EXPECT_EQ(banners, turns[static_cast<std::size_t>(k)]) << "one banner per turn played";
    EXPECT_EQ(standings.seats[static_cast<std::size_t>(k)].timed_turns, turns[static_cast<std::size_t>(k)]);
    // Any "ID=" followed by a character other than k's digit would mean the other copy's output
    // leaked into this trace.
    const std::regex other_id("ID=[^" + std::to_string(k) + "]");
    EXPECT_FALSE(std::regex_search(trace, other_id)) << "a trace holds only its own seat's output";
  }
  fs::remove_all(traces);
}

TEST(ArenaLibrary, FilesThatAreRefused) {
  const fs::path dir = fresh_folder("refused");
  const fs::path text_file = dir / "notes.txt";
  std::ofstream(text_file) << "not a library\n";
  struct Case {
    fs::path file;
    const char* says;
  } cases[] = {
      {dir / "nothing_here.so", "no such file"},
      {text_file, "cannot load library"},
      {partial_library(), "lacks the exported name '_Z11simul_bombev'"},
  };
  for (const Case& k : cases) {
    try {
      // Each case must throw a SetupError naming the problem (a missing file, a file that is not a
      // library, or a missing export) and must leave no private copy behind.
      LibraryInstance instance(k.file, dir / ("copy-" + k.file.filename().string()));
      ADD_FAILURE() << k.file << " loaded";
    } catch (const SetupError& e) {
      EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir / ("copy-" + k.file.filename().string()))) << "no copy is left behind";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace arena
