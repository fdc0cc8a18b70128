// Library seats in child processes: a library that crashes, hangs or floods
// its output forfeits its seat and the match goes on; the answers a library
// gets from its child process are those it gets in the arena's process; the
// real library keeps its traces; nothing is left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hosting/isolated_library_seat.h"
#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "hosting/query_snapshot.h"
#include "hosting/services.h"
#include "hosting/shared_processor.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/player_port.h"
#include "rules/rng.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "hosting/library_seed.h"

namespace arena {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using test_files::beside_test;
using test_files::read_file;

fs::path helper() { return beside_test(ARENA_SEAT_HELPER); }
fs::path fresh_folder(const std::string& name) { return test_files::fresh_folder(name, "arena-isolation-"); }

fs::path trace_of(const fs::path& dir, int seat) { return dir / ("seat" + std::to_string(seat) + ".txt"); }

// True once no process has this id any more: the child was reaped (a zombie
// still has one).
bool reaped(long id) {
#ifdef _WIN32
  (void)id;
  return true;
#else
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
#endif
}

struct SeatTrail {
  long child = 0;
};

std::unique_ptr<IsolatedLibrarySeat> isolated(const char* library, const fs::path& trace, IsolationLimits limits,
                                              std::vector<SeatTrail>& trails) {
  auto seat = std::make_unique<IsolatedLibrarySeat>(beside_test(library), trace, helper(), limits);
  trails.push_back({seat->child_id()});
  return seat;
}

// No copy of a library in the temporary folder: a seat alone in its process
// loads the file itself.
void expect_no_copy_of(const fs::path& library) {
  const std::string prefix = "arena-" + std::to_string(platform::process_id()) + "-";
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.rfind(prefix, 0) == 0 && name.ends_with(library.filename().string()))
        << name << " is left behind";
  }
}

void expect_nothing_left(const std::vector<SeatTrail>& trails) {
  for (const SeatTrail& t : trails) EXPECT_TRUE(reaped(t.child)) << "child " << t.child << " is reaped";
}

TEST(ArenaIsolation, CrashingAndHangingSeatsForfeitAndTheBotsPlayOn) {
  const fs::path traces = fresh_folder("crash-hang");
  IsolationLimits limits;
  limits.turn_limit = milliseconds(1000);
  std::vector<SeatTrail> trails;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(isolated(ARENA_CRASH_LIBRARY, trace_of(traces, 0), limits, trails));
  seats.push_back(isolated(ARENA_HANG_LIBRARY, trace_of(traces, 1), limits, trails));
  GameConfig config;
  seats.push_back(make_bot("greedy", derive_seed(config.seed, 3)));
  seats.push_back(make_bot("random", derive_seed(config.seed, 4)));
  Standings standings;
  bool over = false;
  {
    Match match(config, std::move(seats));
    standings = match.run();
    over = match.game().over();
  }
  EXPECT_TRUE(over) << "the match is played to its end";
  ASSERT_EQ(standings.seats.size(), 4u);
  const SeatStanding& crash = standings.seats[0];
  const SeatStanding& hang = standings.seats[1];
  EXPECT_EQ(crash.death_cause, DeathCause::kForfeit);
#ifdef ARENA_SANITIZED
  // The sanitizers' runtime in the child catches the bad write, reports it
  // and exits with status 1 instead of letting the signal end the process;
  // in the sandbox its report reads files, which the filter refuses.
  EXPECT_TRUE(crash.forfeit_reason.rfind("crashed (", 0) == 0 || crash.forfeit_reason == "exited with status 1" ||
              crash.forfeit_reason.rfind("sandbox: forbidden system call ", 0) == 0)
      << crash.forfeit_reason;
#else
  EXPECT_EQ(crash.forfeit_reason.rfind("crashed (", 0), 0u) << crash.forfeit_reason;
#endif
  EXPECT_EQ(crash.death_round, 2) << "its first turn was played";
  EXPECT_EQ(hang.death_cause, DeathCause::kForfeit);
  EXPECT_EQ(hang.forfeit_reason, "no answer within 1 s");
  EXPECT_EQ(hang.death_round, 2);
  EXPECT_NE(format_standings(standings).find("forfeited in round 2: no answer within 1 s"), std::string::npos);
  for (int bot = 2; bot < 4; ++bot) {
    EXPECT_NE(standings.seats[static_cast<std::size_t>(bot)].death_cause, DeathCause::kForfeit);
    EXPECT_GT(standings.seats[static_cast<std::size_t>(bot)].turns_played, 2);
  }
  // What the libraries printed in the calls they finished reached their
  // traces (what a killed child had buffered may or may not follow).
  for (int k = 0; k < 2; ++k) {
    const std::string finished = "init_ia: id " + std::to_string(k) + "\nturn 1 of seat " + std::to_string(k) + "\n";
    EXPECT_EQ(read_file(trace_of(traces, k)).rfind(finished, 0), 0u) << "seat " << k;
  }
  expect_nothing_left(trails);
  fs::remove_all(traces);
}

TEST(ArenaIsolation, FloodingSeatForfeitsAtTheTraceCap) {
  const fs::path traces = fresh_folder("flood");
  IsolationLimits limits;
  limits.trace_cap = 256 << 10;
  std::vector<SeatTrail> trails;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(isolated(ARENA_FLOOD_LIBRARY, trace_of(traces, 0), limits, trails));
  seats.push_back(make_bot("idle", 1));
  GameConfig config;
  config.players = 2;
  config.round_limit = 5;
  Standings standings;
  {
    Match match(config, std::move(seats));
    standings = match.run();
  }
  EXPECT_EQ(standings.seats[0].forfeit_reason, "trace passed the 256 KB cap");
  EXPECT_EQ(standings.seats[0].death_round, 2);
  EXPECT_TRUE(standings.seats[1].alive);
  const std::uintmax_t size = fs::file_size(trace_of(traces, 0));
  EXPECT_GE(size, limits.trace_cap);
  // The arena checks the size every few milliseconds; the slack allows for
  // what a fast disk takes in that time. Linux caps the file itself.
  EXPECT_LE(size, limits.trace_cap + (std::uint64_t{64} << 20));
#ifndef _WIN32
  EXPECT_EQ(size, limits.trace_cap);
#endif
  expect_nothing_left(trails);
  fs::remove_all(traces);
}

// Two seeded matches that differ only in where the probe libraries run: the
// probes print every answer they get, so their traces must be the same bytes.
TEST(ArenaIsolation, AChildProcessGetsTheAnswersOfTheArenaProcess) {
  auto play = [](bool in_child, const fs::path& traces) {
    GameConfig config;
    config.round_limit = 30;
    std::vector<std::unique_ptr<Seat>> seats;
    std::vector<SeatTrail> trails;
    for (int k : {0, 2}) {
      if (in_child) {
        seats.push_back(isolated(ARENA_PROBE_LIBRARY, trace_of(traces, k), IsolationLimits{}, trails));
      } else {
        seats.push_back(std::make_unique<LibrarySeat>(beside_test(ARENA_PROBE_LIBRARY), trace_of(traces, k)));
      }
      seats.push_back(
          make_bot(k == 0 ? "greedy" : "random", derive_seed(config.seed, 2 + static_cast<std::size_t>(k))));
    }
    Match match(config, std::move(seats));
    const Standings standings = match.run();
    std::string outcome = "rounds " + std::to_string(standings.rounds) + "\n";
    for (const SeatStanding& s : standings.seats) {
      outcome += std::to_string(s.rounds_survived) + " " + std::to_string(s.bombs_dropped) + " " +
                 std::to_string(s.blocks_destroyed) + " " + std::to_string(s.bonuses_taken) + " " +
                 fate_text(standings, s) + "\n";
    }
    return outcome;
  };
  const fs::path here = fresh_folder("probe-in-process");
  const fs::path there = fresh_folder("probe-in-child");
  EXPECT_EQ(play(false, here), play(true, there));
  for (int k : {0, 2}) {
    SCOPED_TRACE("seat " + std::to_string(k));
    const std::string expected = read_file(trace_of(here, k));
    EXPECT_NE(expected.find("probe turn 2\n"), std::string::npos);
    EXPECT_NE(expected.find("aller_xy("), std::string::npos);
    EXPECT_TRUE(read_file(trace_of(there, k)) == expected) << "the traces differ";
  }
  fs::remove_all(here);
  fs::remove_all(there);
}

// The next value of the generator a library draws from: msvcrt.dll's on
// Windows (the DLL's import), whatever runtime this test was built on.
int library_rand() {
#ifdef _WIN32
  using RandFn = int(__cdecl*)();
  const auto msvcrt_rand =
      reinterpret_cast<RandFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "rand")));
  if (msvcrt_rand != nullptr) return msvcrt_rand();
#endif
  return std::rand();
}

// The lines a kRandom fixture prints for its turns after srand(seed).
std::string expected_draws(unsigned int seed, int turns) {
  platform::seed_library_generator(seed);
  std::string lines;
  for (int t = 1; t <= turns; ++t) {
    const int a = library_rand();
    const int b = library_rand();
    const int c = library_rand();
    lines += "turn " + std::to_string(t) + " rand " + std::to_string(a) + " " + std::to_string(b) + " " +
             std::to_string(c) + "\n";
  }
  return lines;
}

std::string turn_lines(const std::string& trace) {
  std::string lines;
  std::size_t at = 0;
  while ((at = trace.find("turn ", at)) != std::string::npos) {
    const std::size_t end = trace.find('\n', at);
    lines += trace.substr(at, end - at + 1);
    at = end;
  }
  return lines;
}

// A library that seeds rand() from the clock in init_ia draws, once the seat
// reseeds it after init_ia, exactly the values srand(seed) gives; runs on
// both sides of a clock second agree, in a child process and in this one.
TEST(ArenaIsolation, LibraryDrawsFollowTheGeneratorSeedNotTheClock) {
  const unsigned int seed = library_generator_seed(41, 0);
  constexpr int kRounds = 6;
  auto play = [&](bool in_child, const fs::path& traces) {
    GameConfig config;
    config.round_limit = kRounds;
    std::vector<std::unique_ptr<Seat>> seats;
    std::vector<SeatTrail> trails;
    const fs::path library = beside_test(ARENA_RANDOM_LIBRARY);
    if (in_child) {
      seats.push_back(
          std::make_unique<IsolatedLibrarySeat>(library, trace_of(traces, 0), helper(), IsolationLimits{}, seed));
    } else {
      seats.push_back(std::make_unique<LibrarySeat>(library, trace_of(traces, 0), seed));
    }
    seats.push_back(make_bot("idle", 1));
    Match(config, std::move(seats)).run();
    return turn_lines(read_file(trace_of(traces, 0)));
  };
  const std::string expected = expected_draws(seed, kRounds);
  for (bool in_child : {true, false}) {
    SCOPED_TRACE(in_child ? "in a child process" : "in this process");
    const fs::path first = fresh_folder(in_child ? "random-child-1" : "random-here-1");
    const fs::path second = fresh_folder(in_child ? "random-child-2" : "random-here-2");
    const std::string before = play(in_child, first);
    std::this_thread::sleep_for(milliseconds(1100));
    const std::string after = play(in_child, second);
    EXPECT_EQ(before, expected);
    EXPECT_EQ(after, expected);
    fs::remove_all(first);
    fs::remove_all(second);
  }
}

TEST(ArenaIsolation, TwoCopiesOfTheLibraryTraceOneBannerPerTurn) {
  const fs::path traces = fresh_folder("library");
  std::vector<SeatTrail> trails;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.reserve(3);
  for (int k = 0; k < 2; ++k) seats.push_back(isolated(ARENA_TEST_LIBRARY, trace_of(traces, k), {}, trails));
  EXPECT_NE(trails[0].child, trails[1].child) << "each seat has a process, and globals, of its own";
  expect_no_copy_of(beside_test(ARENA_TEST_LIBRARY));
  const GameConfig config;
  seats.push_back(make_bot("greedy", derive_seed(config.seed, 3)));
  seats.push_back(make_bot("random", derive_seed(config.seed, 4)));
  Standings standings;
  std::vector<int> turns;
  {
    Match match(config, std::move(seats));
    standings = match.run();
    for (int p = 0; p < 2; ++p) turns.push_back(match.game().player(p).turns_played);
  }
  const std::string banner = "\n###############################################\n";
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("seat " + std::to_string(k));
    EXPECT_TRUE(standings.seats[static_cast<std::size_t>(k)].forfeit_reason.empty());
    EXPECT_GE(turns[static_cast<std::size_t>(k)], 1);
    const std::string trace = read_file(trace_of(traces, k));
    int banners = 0;
    int own = 0;
    const std::string id = "ID=" + std::to_string(k) + "\n";
    for (std::size_t at = trace.find(banner); at != std::string::npos; at = trace.find(banner, at + 1)) {
      ++banners;
      own += trace.compare(at + banner.size(), id.size(), id) == 0;
    }
    EXPECT_EQ(banners, turns[static_cast<std::size_t>(k)]) << "one banner per turn played";
    EXPECT_EQ(own, banners) << "each followed by the seat's own ID";
    EXPECT_EQ(standings.seats[static_cast<std::size_t>(k)].timed_turns, turns[static_cast<std::size_t>(k)]);
  }
  expect_nothing_left(trails);
  fs::remove_all(traces);
}

// Seats of one library start one after another from the same loaded image
// (the seat server's, on Linux): each must find the library's globals as a
// fresh load leaves them (the fixture counts its turns in a static).
TEST(ArenaIsolation, EachSeatStartsFromAFreshLoad) {
  const fs::path traces = fresh_folder("fresh");
  std::vector<SeatTrail> trails;
  for (int match = 0; match < 3; ++match) {
    GameConfig config;
    config.players = 2;
    config.round_limit = 1;
    std::vector<std::unique_ptr<Seat>> seats;
    seats.push_back(isolated(ARENA_CRASH_LIBRARY, trace_of(traces, match), {}, trails));
    seats.push_back(make_bot("idle", 1));
    Match(config, std::move(seats)).run();
    EXPECT_EQ(read_file(trace_of(traces, match)), "init_ia: id 0\nturn 1 of seat 0\n") << "match " << match;
  }
  expect_nothing_left(trails);
  fs::remove_all(traces);
}

// A library file rebuilt between two seats: the second seat plays the new
// file, not an image loaded from the old one.
TEST(ArenaIsolation, ALibraryFileReplacedOnDiskIsLoadedAnew) {
  const fs::path dir = fresh_folder("replaced");
  const fs::path library = dir / beside_test(ARENA_CRASH_LIBRARY).filename();
  std::vector<SeatTrail> trails;
  const char* builds[] = {ARENA_CRASH_LIBRARY, ARENA_PROBE_LIBRARY};
  for (int k = 0; k < 2; ++k) {
    fs::copy_file(beside_test(builds[k]), library, fs::copy_options::overwrite_existing);
    GameConfig config;
    config.players = 2;
    config.round_limit = 1;
    std::vector<std::unique_ptr<Seat>> seats;
    seats.push_back(std::make_unique<IsolatedLibrarySeat>(library, trace_of(dir, k), helper()));
    trails.push_back({static_cast<IsolatedLibrarySeat&>(*seats.back()).child_id()});
    seats.push_back(make_bot("idle", 1));
    Match(config, std::move(seats)).run();
  }
  EXPECT_EQ(read_file(trace_of(dir, 0)), "init_ia: id 0\nturn 1 of seat 0\n");
  EXPECT_NE(read_file(trace_of(dir, 1)).find("probe turn 1\n"), std::string::npos) << read_file(trace_of(dir, 1));
  expect_nothing_left(trails);
  fs::remove_all(dir);
}

// A seat's process plays each call on a game made from the arena's turn
// state, and journals the actions that made an event. Through a seeded game,
// at every turn: the made game answers every query of every player as the
// arena's does; every move (to each cell on and around the board) and the
// drop give the same answer on both and leave the same answers behind; an
// action that makes no event changes nothing.
TEST(ArenaIsolation, AGameMadeFromTheTurnStatePlaysAsTheArenasGame) {
  GameConfig config;
  config.height = 9;
  config.width = 11;
  Game game(config);
  std::vector<std::unique_ptr<Seat>> bots;
  for (int p = 0; p < config.players; ++p) {
    bots.push_back(make_bot("greedy", derive_seed(config.seed, static_cast<std::size_t>(p))));
    PlayerPort port(game, p);
    bots.back()->start(port);
  }
  auto answers = [](Game& on, int p) {
    QuerySnapshot snapshot;
    snapshot.capture(PlayerPort(on, p));
    std::vector<std::int32_t> words;
    snapshot.append_words(words);
    return words;
  };
  // Plays the action on copies of both games; false when they part.
  auto same_action = [&](const Game& arena_game, const Game& made, int p, int slot, int x, int y) {
    Game a = arena_game;
    Game b = made;
    const std::size_t events = a.events().size();
    std::int32_t on_a = 0;
    std::int32_t on_b = 0;
    services::call(PlayerPort(a, p), slot, x, y, on_a);
    services::call(PlayerPort(b, p), slot, x, y, on_b);
    Game untouched = arena_game;
    const bool unchanged_if_no_event = a.events().size() != events || answers(a, p) == answers(untouched, p);
    return on_a == on_b && answers(a, p) == answers(b, p) && unchanged_if_no_event;
  };
  std::vector<std::int32_t> state;
  Game made(GameConfig{});
  int walks = 0;
  for (int round = 1; round <= 25 && !game.over(); ++round) {
    game.begin_round();
    for (int p = 0; p < config.players; ++p) {
      if (!game.player(p).alive) continue;
      game.begin_turn(p);
      state.clear();
      game.save_turn_state(state);
      ASSERT_TRUE(made.load_turn_state(state));
      for (int q = 0; q < config.players; ++q) EXPECT_TRUE(answers(made, q) == answers(game, q)) << "player " << q;
      for (int x = -1; x <= config.height; ++x) {
        for (int y = -1; y <= config.width; ++y) {
          EXPECT_TRUE(same_action(game, made, p, IA_SLOT_ALLER_XY, x, y)) << "a move to " << x << "," << y;
        }
      }
      EXPECT_TRUE(same_action(game, made, p, IA_SLOT_POSER_BOMBE, 0, 0)) << "a drop";
      const std::size_t events = game.events().size();
      PlayerPort port(game, p);
      bots[static_cast<std::size_t>(p)]->play_turn(port);
      walks += game.events().size() > events;
    }
    game.end_round();
  }
  EXPECT_GT(walks, 0);
  std::vector<std::int32_t> cut(state.begin(), state.end() - 1);
  EXPECT_FALSE(made.load_turn_state(cut)) << "a state cut short";
}

TEST(ArenaIsolation, RefusedLibrariesAndAMissingHelper) {
  const fs::path dir = fresh_folder("refused");
  const fs::path text_file = dir / "notes.txt";
  std::ofstream(text_file) << "not a library\n";
  struct Case {
    fs::path library;
    fs::path helper;
    const char* says;
  } cases[] = {
      {dir / "nothing_here.so", helper(), "no such file"},
      {text_file, helper(), "cannot load library"},
      {beside_test(ARENA_PARTIAL_LIBRARY), helper(), "lacks the exported name '_Z11simul_bombev'"},
      {beside_test(ARENA_PROBE_LIBRARY), dir / "no_helper", "the seat helper"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.library.string());
    try {
      IsolatedLibrarySeat seat(k.library, dir / "trace.txt", k.helper);
      ADD_FAILURE() << "the seat was set up";
    } catch (const SetupError& e) {
      EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
    }
    expect_no_copy_of(k.library);
  }
  fs::remove_all(dir);
}

// The first 64 processors a thread or a process may run on, as bits.
#ifdef _WIN32
std::uint64_t thread_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask);
  const DWORD_PTR mask = SetThreadAffinityMask(GetCurrentThread(), process_mask);  // reading it means setting it
  SetThreadAffinityMask(GetCurrentThread(), mask);
  return mask;
}
std::uint64_t process_processors(long id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (process != nullptr) {
    GetProcessAffinityMask(process, &process_mask, &system_mask);
    CloseHandle(process);
  }
  return process_mask;
}
#else
std::uint64_t thread_processors() { return test_files::processor_mask(0); }
std::uint64_t process_processors(long id) { return test_files::processor_mask(static_cast<pid_t>(id)); }
// How many threads of this process may run on exactly `processors`.
long threads_held_on(std::uint64_t processors) {
  const std::vector<std::uint64_t> masks = test_files::thread_processor_masks("self");
  return std::count(masks.begin(), masks.end(), processors);
}
#endif

// A call hands the turn from the arena's thread to the seat and back: both
// stay on one processor while the thread holds seats (not the seats'
// watchdogs), and the thread gets its own processors back with its last
// seat, one that failed to load too.
TEST(ArenaIsolation, SeatsKeepToTheProcessorOfTheThreadThatPlaysThem) {
  const std::uint64_t own = thread_processors();
  if (std::popcount(own) < 2) GTEST_SKIP() << "this thread may run on one processor only";
  const fs::path dir = fresh_folder("processor");
  std::vector<SeatTrail> trails;
  auto first = isolated(ARENA_CRASH_LIBRARY, trace_of(dir, 0), {}, trails);
  const int held = platform::SharedProcessor::held_processor();
  if (held < 0) GTEST_SKIP() << "the system refuses to place threads";
  ASSERT_LT(held, 64);
  const std::uint64_t one = std::uint64_t{1} << held;
  EXPECT_NE(own & one, 0u);
  EXPECT_EQ(thread_processors(), one);
  EXPECT_EQ(process_processors(first->child_id()), one);
  auto second = isolated(ARENA_CRASH_LIBRARY, trace_of(dir, 1), {}, trails);
  EXPECT_EQ(platform::SharedProcessor::held_processor(), held);
  EXPECT_EQ(process_processors(second->child_id()), one);
#ifndef _WIN32
  EXPECT_EQ(threads_held_on(one), 1) << "the seats' watchdogs run anywhere";
#endif
  first.reset();
  EXPECT_EQ(thread_processors(), one) << "a seat is still held";
  second.reset();
  EXPECT_EQ(platform::SharedProcessor::held_processor(), -1);
  EXPECT_EQ(thread_processors(), own);

  const fs::path text_file = dir / "notes.txt";
  std::ofstream(text_file) << "not a library\n";
  EXPECT_THROW(IsolatedLibrarySeat(text_file, trace_of(dir, 2), helper()), SetupError);
  EXPECT_EQ(platform::SharedProcessor::held_processor(), -1);
  EXPECT_EQ(thread_processors(), own);
  expect_nothing_left(trails);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace arena
