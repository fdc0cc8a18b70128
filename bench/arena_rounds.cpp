// Rounds per second of the arena: plays matches of the given seats back to
// back, with seeds 1, 2, 3, ..., until the given time has passed, and prints
// two rates:
//   playing:     rounds over the time of the matches' rounds (start, rounds,
//                standings), which is the engine's and the seats' work;
//   with set-up: rounds over the whole time, seats' creation included (for a
//                library seat: copying and loading the file, opening its
//                trace, and for ai-child starting the seat's process).
//
// Usage: ia_arena_rounds SEATS HEIGHT WIDTH SECONDS [LIBRARY TRACE_DIR] [--timing]
//   SEATS     comma-separated: ai (LIBRARY in this process), ai-child
//             (LIBRARY in a child process, as the arena plays it by
//             default: sandboxed), ai-child-nosandbox (the same with
//             --no-sandbox), random, greedy, idle
//   --timing  time every bot turn as the arena's command line does (library
//             turns are always timed); off by default, as in speed runs.
// The other rules (round limit, moves, blocks, bonuses) are the arena's
// defaults.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosting/isolated_library_seat.h"
#include "hosting/library_seat.h"
#include "rules/bots.h"
#include "rules/match.h"
#include "rules/rng.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int usage() {
  std::fprintf(stderr, "usage: ia_arena_rounds SEATS HEIGHT WIDTH SECONDS [LIBRARY TRACE_DIR] [--timing]\n");
  return 2;
}

std::vector<std::string> split_seats(const std::string& text) {
  std::vector<std::string> seats;
  std::stringstream in(text);
  for (std::string seat; std::getline(in, seat, ',');) seats.push_back(seat);
  return seats;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool timing = false;
  if (!args.empty() && args.back() == "--timing") {
    timing = true;
    args.pop_back();
  }
  if (args.size() != 4 && args.size() != 6) return usage();
  const std::vector<std::string> seat_names = split_seats(args[0]);
  arena::GameConfig config;
  config.height = std::atoi(args[1].c_str());
  config.width = std::atoi(args[2].c_str());
  const double budget = std::atof(args[3].c_str());
  const fs::path library = args.size() == 6 ? fs::path(args[4]) : fs::path();
  const fs::path traces = args.size() == 6 ? fs::path(args[5]) : fs::path();
  for (const std::string& name : seat_names) {
    const bool library_seat = name == "ai" || name == "ai-child" || name == "ai-child-nosandbox";
    if (library_seat ? library.empty() : !arena::is_bot_name(name)) return usage();
  }
  if (seat_names.empty() || seat_names.size() > 4 || budget <= 0) return usage();
  if (!traces.empty()) fs::create_directories(traces);

  long long rounds = 0;
  long long matches = 0;
  long long library_turns = 0;
  Clock::duration playing{};
  const Clock::time_point begin = Clock::now();
  try {
    while (seconds(Clock::now() - begin) < budget) {
      config.seed = static_cast<std::uint64_t>(matches) + 1;
      std::vector<std::unique_ptr<arena::Seat>> seats;
      for (std::size_t i = 0; i < seat_names.size(); ++i) {
        const fs::path trace = traces / ("seat" + std::to_string(i) + ".txt");
        if (seat_names[i] == "ai") {
          seats.push_back(std::make_unique<arena::LibrarySeat>(library, trace));
        } else if (seat_names[i] == "ai-child" || seat_names[i] == "ai-child-nosandbox") {
          arena::IsolationLimits limits;
          limits.sandbox = seat_names[i] == "ai-child";
          seats.push_back(std::make_unique<arena::IsolatedLibrarySeat>(library, trace, ARENA_SEAT_HELPER, limits));
        } else {
          seats.push_back(arena::make_bot(seat_names[i], arena::derive_seed(config.seed, 1 + i)));
        }
      }
      arena::Match match(config, std::move(seats));
      match.set_timing(timing);
      const Clock::time_point start = Clock::now();
      match.start();
      while (match.play_round()) {
      }
      match.finish();
      playing += Clock::now() - start;
      rounds += match.game().round();
      ++matches;
      for (std::size_t i = 0; i < seat_names.size(); ++i) {
        if (seat_names[i].rfind("ai", 0) != 0) continue;
        library_turns += match.game().player(static_cast<int>(i)).turns_played;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ia_arena_rounds: %s\n", e.what());
    return 1;
  }
  const double whole = seconds(Clock::now() - begin);
  std::printf(
      "%-44s %2dx%-2d %9lld rounds %7lld matches %6.1f rounds/match %9.0f rounds/s playing %9.0f rounds/s with set-up",
      args[0].c_str(), config.height, config.width, rounds, matches,
      static_cast<double>(rounds) / static_cast<double>(matches), static_cast<double>(rounds) / seconds(playing),
      static_cast<double>(rounds) / whole);
  // A library turn's whole cost as the match sees it (rounds' bot turns and
  // the engine's work included): comparing ai with ai-child shows a child
  // process's cost per turn.
  if (library_turns > 0) {
    std::printf(" %7.1f us playing per library turn", seconds(playing) * 1e6 / static_cast<double>(library_turns));
  }
  std::printf("\n");
  return 0;
}
