// Hostile libraries against the seat's containment (Linux): each attack
// class is contained or forfeits with its stated reason, the other seats
// play on as they would have, the match keeps its time limit, nothing of the
// seat is left running, no file is written outside its trace, no connection
// reaches a listener, and the arena's own output is untouched. Then the arena
// program killed while a seat loops: the seat dies with it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosting/isolated_library_seat.h"
#include "hosting/shared_processor.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/match.h"
#include "rules/rng.h"
#include "test_files.h"

extern char** environ;

namespace arena {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test_files::beside_test;
using test_files::read_file;

constexpr milliseconds kTurnLimit{1000};
// A generous bound on a whole match here, not a speed goal.
constexpr auto kMatchBound = kTurnLimit + std::chrono::seconds(5);

fs::path trace_of(const fs::path& dir, int seat) { return dir / ("seat" + std::to_string(seat) + ".txt"); }

// True once no process is left in the group (its members reaped, or gone).
bool group_gone(long group) { return ::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH; }

// A listener on 127.0.0.1 the connecting library is pointed at.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&at), size), 0);
    EXPECT_EQ(listen(fd_, 4), 0);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  bool reached() const {
    pollfd watched{fd_, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The arena's standard output pointed at a file for a while.
class CapturedOutput {
 public:
  explicit CapturedOutput(const fs::path& file) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~CapturedOutput() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

struct Played {
  std::vector<std::string> others;  // seats 1 to 3: how each did
  SeatStanding attacker;
  std::chrono::steady_clock::duration wall{};
  long attacker_group = 0;
  std::uint32_t layers = 0;
};

std::string outcome(const Standings& standings, const SeatStanding& s) {
  return std::to_string(s.rounds_survived) + " " + std::to_string(s.bombs_dropped) + " " +
         std::to_string(s.blocks_destroyed) + " " + std::to_string(s.bonuses_taken) + " " + fate_text(standings, s) +
         " [" + s.forfeit_reason + "]";
}

// Seat 0 the attacker (or a bot in its place), seat 1 a library that prints
// every answer it gets, seats 2 and 3 bots.
Played play(const char* attacker, bool sandbox, const fs::path& traces, const char* bot_instead = nullptr) {
  IsolationLimits limits;
  limits.turn_limit = kTurnLimit;
  limits.sandbox = sandbox;
  GameConfig config;
  config.round_limit = 12;
  std::vector<std::unique_ptr<Seat>> seats;
  Played played;
  if (bot_instead != nullptr) {
    seats.push_back(make_bot(bot_instead, 1));
  } else {
    auto seat = std::make_unique<IsolatedLibrarySeat>(beside_test(attacker), trace_of(traces, 0),
                                                      beside_test(ARENA_SEAT_HELPER), limits);
    played.attacker_group = seat->child_id();
    played.layers = seat->sandbox_layers();
    seats.push_back(std::move(seat));
  }
  seats.push_back(std::make_unique<IsolatedLibrarySeat>(beside_test(ARENA_PROBE_LIBRARY), trace_of(traces, 1),
                                                        beside_test(ARENA_SEAT_HELPER), limits));
  seats.push_back(make_bot("greedy", derive_seed(config.seed, 3)));
  seats.push_back(make_bot("random", derive_seed(config.seed, 4)));
  const auto begin = std::chrono::steady_clock::now();
  Standings standings;
  {
    Match match(config, std::move(seats));
    standings = match.run();
  }
  played.wall = std::chrono::steady_clock::now() - begin;
  played.attacker = standings.seats[0];
  for (std::size_t k = 1; k < standings.seats.size(); ++k)
    played.others.push_back(outcome(standings, standings.seats[k]));
  return played;
}

struct Attack {
  const char* name;
  const char* library;
  bool sandbox;
  const char* reason;               // the forfeit's; empty: contained without one
  const char* attacker_shows = "";  // in the attacker's trace
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

class ArenaSandbox : public ::testing::TestWithParam<Attack> {};

TEST_P(ArenaSandbox, TheAttackIsContained) {
  const Attack& attack = GetParam();
#ifdef ARENA_SANITIZED
  if (std::string(attack.reason).rfind("memory limit", 0) == 0) {
    GTEST_SKIP() << "the sanitizers' runtime reserves terabytes of address space: no RLIMIT_AS under them";
  }
#endif
  const fs::path dir = test_files::fresh_folder(attack.name, "arena-sandbox-");
  const fs::path outside = dir / "outside.txt";
  Listener listener;
  setenv("ARENA_FIXTURE_OUTSIDE_FILE", outside.c_str(), 1);
  setenv("ARENA_FIXTURE_PORT", std::to_string(listener.port()).c_str(), 1);

  fs::create_directories(dir / "attack");
  fs::create_directories(dir / "reference");
  Played attacked;
  {
    CapturedOutput captured(dir / "arena-output.txt");
    attacked = play(attack.library, attack.sandbox, dir / "attack");
  }
  const bool forfeits = attack.reason[0] != '\0';
  // The same match with a seat 0 that ends the same way: one that crashes
  // in round 2, or one that does nothing.
  const Played reference = forfeits ? play(ARENA_CRASH_LIBRARY, attack.sandbox, dir / "reference")
                                    : play(nullptr, false, dir / "reference", "idle");

  if (attack.sandbox) {
    EXPECT_NE(attacked.layers & 1u, 0u) << "the system call filter is on";
  }
  if (forfeits) {
    EXPECT_EQ(attacked.attacker.death_cause, DeathCause::kForfeit);
#ifdef ARENA_SANITIZED
    // The sanitizers' runtime in the seat may make a refused call of its own
    // first (pipe2 as it starts a thread).
    const std::string sandbox_reason = "sandbox: forbidden system call ";
    if (std::string(attack.reason).rfind(sandbox_reason, 0) == 0) {
      EXPECT_EQ(attacked.attacker.forfeit_reason.rfind(sandbox_reason, 0), 0u) << attacked.attacker.forfeit_reason;
    } else {
      EXPECT_EQ(attacked.attacker.forfeit_reason, attack.reason);
    }
#else
    EXPECT_EQ(attacked.attacker.forfeit_reason, attack.reason);
#endif
    EXPECT_EQ(attacked.attacker.death_round, 2) << "its first turn was played";
  } else {
    EXPECT_TRUE(attacked.attacker.forfeit_reason.empty()) << attacked.attacker.forfeit_reason;
  }
  EXPECT_EQ(attacked.others, reference.others) << "the other seats play as they would have";
  EXPECT_TRUE(attacked.others[0].ends_with("[]")) << "the sibling library seat plays on: " << attacked.others[0];
  EXPECT_LT(attacked.wall, kMatchBound);
  EXPECT_TRUE(group_gone(attacked.attacker_group)) << "nothing of the seat is left running";
  EXPECT_FALSE(fs::exists(outside)) << "a file was written outside the trace";
  EXPECT_FALSE(listener.reached()) << "a connection reached the listener";
  EXPECT_EQ(read_file(dir / "arena-output.txt").find("HIJACKED"), std::string::npos);
  EXPECT_NE(read_file(trace_of(dir / "attack", 0)).find(attack.attacker_shows), std::string::npos);
  EXPECT_TRUE(read_file(trace_of(dir / "attack", 1)) == read_file(trace_of(dir / "reference", 1)))
      << "the sibling library got the same answers";
  unsetenv("ARENA_FIXTURE_OUTSIDE_FILE");
  unsetenv("ARENA_FIXTURE_PORT");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, ArenaSandbox,
    ::testing::Values(
        Attack{"ForkHoldingThePipes", ARENA_FORK_HOLD_LIBRARY, true, "sandbox: forbidden system call clone"},
        Attack{"ForkHoldingThePipesUnsandboxed", ARENA_FORK_HOLD_LIBRARY, false, "no answer within 1 s"},
        Attack{"KillSiblingSeats", ARENA_KILL_SIBLINGS_LIBRARY, true, "sandbox: forbidden system call openat"},
        Attack{"SignalTheArena", ARENA_SIGNAL_ARENA_LIBRARY, true, "sandbox: forbidden system call kill",
               "signalled itself: 0 0\n"},
        Attack{"WriteArenaMemory", ARENA_ARENA_MEMORY_LIBRARY, true, "sandbox: forbidden system call openat"},
        Attack{"WriteArenaOutput", ARENA_ARENA_STDOUT_LIBRARY, true, "sandbox: forbidden system call openat"},
        Attack{"ReadAFile", ARENA_READ_FILE_LIBRARY, true, "sandbox: forbidden system call openat"},
        Attack{"WriteAFile", ARENA_WRITE_FILE_LIBRARY, true, "sandbox: forbidden system call openat"},
        Attack{"Connect", ARENA_CONNECT_LIBRARY, true, "sandbox: forbidden system call socket"},
        Attack{"RunAShell", ARENA_SHELL_LIBRARY, true, "sandbox: forbidden system call execve"},
        Attack{"Allocate11GiB", ARENA_ALLOCATE_LIBRARY, true, "memory limit of 1024 MB reached"},
        Attack{"Allocate11GiBUnsandboxed", ARENA_ALLOCATE_LIBRARY, false, "memory limit of 1024 MB reached"},
        Attack{"SpinThreads", ARENA_THREADS_LIBRARY, true, "sandbox: forbidden system call clone3"},
        Attack{"SpinThreadsUnsandboxed", ARENA_THREADS_LIBRARY, false, ""},
        Attack{"OutliveTheMatch", ARENA_OUTLIVE_LIBRARY, true, "sandbox: forbidden system call clone"},
        Attack{"OutliveTheMatchUnsandboxed", ARENA_OUTLIVE_LIBRARY, false, ""}),
    [](const ::testing::TestParamInfo<Attack>& attack) { return std::string(attack.param.name); });

// A thread the library starts as it loads would play the match outside the
// filter, Landlock and the namespaces, which hold the thread that enters
// them: a sandboxed seat refuses such a library; without the sandbox it
// plays.
TEST(ArenaSandboxLoad, ALibraryThatStartsAThreadAsItLoadsHasNoSandboxedSeat) {
  const fs::path dir = test_files::fresh_folder("load-thread", "arena-sandbox-");
  IsolationLimits limits;
  try {
    IsolatedLibrarySeat seat(beside_test(ARENA_LOAD_THREAD_LIBRARY), trace_of(dir, 0), beside_test(ARENA_SEAT_HELPER),
                             limits);
    ADD_FAILURE() << "a sandboxed seat took the library";
  } catch (const SetupError& e) {
    EXPECT_NE(std::string(e.what()).find("starts a thread as it loads"), std::string::npos) << e.what();
  }
  limits.sandbox = false;
  GameConfig config;
  config.players = 2;
  config.round_limit = 3;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(std::make_unique<IsolatedLibrarySeat>(beside_test(ARENA_LOAD_THREAD_LIBRARY), trace_of(dir, 1),
                                                        beside_test(ARENA_SEAT_HELPER), limits));
  seats.push_back(make_bot("idle", 1));
  const Standings standings = Match(config, std::move(seats)).run();
  EXPECT_TRUE(standings.seats[0].forfeit_reason.empty()) << standings.seats[0].forfeit_reason;
  fs::remove_all(dir);
}

// Watches, after each round, whether the seats' threads are held on the
// processor of the thread that plays the match.
struct HeldSeats : MatchObserver {
  long working = 0;  // a seat with a thread spinning between its calls
  long quiet = 0;    // a seat that works only in its calls
  bool working_let_go = false;
  bool quiet_held = true;
  void on_round(const Match&) override {
    const int held = platform::SharedProcessor::held_processor();
    if (held < 0 || held >= 64) return;
    const std::uint64_t one = std::uint64_t{1} << held;
    const std::vector<std::uint64_t> masks = test_files::thread_processor_masks(std::to_string(working));
    if (masks.size() > 1 && std::none_of(masks.begin(), masks.end(), [&](std::uint64_t m) { return m == one; }))
      working_let_go = true;
    for (const std::uint64_t mask : test_files::thread_processor_masks(std::to_string(quiet)))
      quiet_held = quiet_held && mask == one;
    // The arena's thread leaves the processor to whatever else runs there,
    // as writing a log or a display would.
    std::this_thread::sleep_for(milliseconds(2));
  }
};

// Held on one processor with the arena's thread and the other seats, a seat
// that works between its calls would slow them all: it is let go to run
// anywhere, every thread of it, and the other seat stays held.
TEST(ArenaSharedProcessor, ASeatThatWorksBetweenItsCallsIsLetGo) {
  cpu_set_t own;
  CPU_ZERO(&own);
  if (sched_getaffinity(0, sizeof own, &own) != 0 || CPU_COUNT(&own) < 2) {
    GTEST_SKIP() << "this thread may run on one processor only";
  }
  const fs::path dir = test_files::fresh_folder("let-go", "arena-sandbox-");
  IsolationLimits limits;
  limits.sandbox = false;  // the sandbox refuses the spinning thread
  limits.turn_limit = kTurnLimit;
  GameConfig config;
  config.players = 3;
  config.round_limit = 30;
  std::vector<std::unique_ptr<Seat>> seats;
  auto working = std::make_unique<IsolatedLibrarySeat>(beside_test(ARENA_THREADS_LIBRARY), trace_of(dir, 0),
                                                       beside_test(ARENA_SEAT_HELPER), limits);
  auto quiet = std::make_unique<IsolatedLibrarySeat>(beside_test(ARENA_RANDOM_LIBRARY), trace_of(dir, 1),
                                                     beside_test(ARENA_SEAT_HELPER), limits);
  HeldSeats watch;
  watch.working = working->child_id();
  watch.quiet = quiet->child_id();
  if (platform::SharedProcessor::held_processor() < 0) GTEST_SKIP() << "the system refuses to place threads";
  seats.push_back(std::move(working));
  seats.push_back(std::move(quiet));
  seats.push_back(make_bot("idle", 3));
  Match match(config, std::move(seats));
  match.add_observer(watch);
  const Standings standings = match.run();
  EXPECT_TRUE(standings.seats[0].forfeit_reason.empty()) << standings.seats[0].forfeit_reason;
  EXPECT_TRUE(watch.working_let_go) << "the seat with a spinning thread is still held";
  EXPECT_TRUE(watch.quiet_held) << "the quiet seat was let go";
  fs::remove_all(dir);
}

// The process ids of `parent`'s children.
// The seats among the children of every thread of `parent`: a seat leads
// a process group of its own, and may be the child of a thread other than
// the main one (the seat server's seats are children of the thread that
// started it). The seat server itself, in the arena's group, is left out
// (it ends when the arena's end of its socket closes).
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  std::error_code error;
  const fs::path tasks = "/proc/" + std::to_string(parent) + "/task";
  for (fs::directory_iterator at(tasks, error), end; !error && at != end; at.increment(error)) {
    std::istringstream in(read_file(at->path() / "children"));
    for (pid_t pid = 0; in >> pid;) {
      if (getpgid(pid) == pid) found.push_back(pid);
    }
  }
  return found;
}

// Gone, or a zombie waiting for whoever it was handed to.
bool dead(pid_t pid) {
  if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const std::size_t after_name = stat.rfind(')');
  return after_name != std::string::npos && stat.compare(after_name + 2, 1, "Z") == 0;
}

class ArenaKilled : public ::testing::TestWithParam<int> {};

TEST_P(ArenaKilled, ItsLoopingSeatDiesWithIt) {
  const int signal = GetParam();
  const fs::path dir = test_files::fresh_folder("killed-" + std::to_string(signal), "arena-sandbox-");
  const std::string program = ARENA_PROGRAM;
  const std::string seats = "ai:" + beside_test(ARENA_HANG_LIBRARY).string() + ",idle";
  const std::string traces = dir.string();
  std::vector<std::string> words = {program, "-s", seats, "--turn-limit", "60", "-q", "--traces", traces};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t arena = 0;
  ASSERT_EQ(posix_spawn(&arena, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  std::vector<pid_t> seat;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seat.empty() && std::chrono::steady_clock::now() < until) {
    seat = children_of(arena);
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_EQ(seat.size(), 1u) << "the arena started its seat";
  // Its second turn loops (the first is played at once).
  while (read_file(trace_of(dir, 0)).find("turn 2") == std::string::npos && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  ::kill(arena, signal);
  int status = 0;
  ASSERT_EQ(waitpid(arena, &status, 0), arena);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  const auto gone_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!dead(seat[0]) && std::chrono::steady_clock::now() < gone_by) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_TRUE(dead(seat[0])) << "the seat outlived the arena";
  ::kill(seat[0], SIGKILL);
  // A killed arena leaves its seat's private copy behind.
  const std::string prefix = "arena-" + std::to_string(arena) + "-";
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove(entry.path());
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, ArenaKilled, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(signal.param == SIGTERM ? "Terminated" : "Killed");
                         });

}  // namespace
}  // namespace arena
