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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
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

bool is_library_seat(const std::string& name) {
  return name == "ai" || name == "ai-child" || name == "ai-child-nosandbox";
}

struct Options {
  std::string seats_text;
  std::vector<std::string> seat_names;
  arena::GameConfig config;
  double budget = 0;
  fs::path library;
  fs::path traces;
  bool timing = false;
};

// The options, or nothing when the command line is not a valid one.
std::optional<Options> parse_options(std::vector<std::string> args) {
  Options options;
  if (!args.empty() && args.back() == "--timing") {
    options.timing = true;
    args.pop_back();
  }
  if (args.size() != 4 && args.size() != 6) return std::nullopt;
  options.seats_text = args[0];
  options.seat_names = split_seats(args[0]);
  options.config.height = std::atoi(args[1].c_str());
  options.config.width = std::atoi(args[2].c_str());
  options.budget = std::atof(args[3].c_str());
  options.library = args.size() == 6 ? fs::path(args[4]) : fs::path();
  options.traces = args.size() == 6 ? fs::path(args[5]) : fs::path();
  for (const std::string& name : options.seat_names) {
    if (is_library_seat(name) ? options.library.empty() : !arena::is_bot_name(name)) return std::nullopt;
  }
  if (options.seat_names.empty() || options.seat_names.size() > 4 || options.budget <= 0) return std::nullopt;
  return options;
}

std::vector<std::unique_ptr<arena::Seat>> make_seats(const Options& options, std::uint64_t seed) {
  std::vector<std::unique_ptr<arena::Seat>> seats;
  const std::vector<std::string>& names = options.seat_names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path trace = options.traces / ("seat" + std::to_string(i) + ".txt");
    if (names[i] == "ai") {
      seats.push_back(std::make_unique<arena::LibrarySeat>(options.library, trace));
    } else if (names[i] == "ai-child" || names[i] == "ai-child-nosandbox") {
      arena::IsolationLimits limits;
      limits.sandbox = names[i] == "ai-child";
      seats.push_back(std::make_unique<arena::IsolatedLibrarySeat>(options.library, trace, ARENA_SEAT_HELPER, limits));
    } else {
      seats.push_back(arena::make_bot(names[i], arena::derive_seed(seed, 1 + i)));
    }
  }
  return seats;
}

struct Totals {
  long long rounds = 0;
  long long matches = 0;
  long long library_turns = 0;
  Clock::duration playing{};
};

// Plays the next match (its seed follows the matches played) and counts it.
void play_match(const Options& options, Totals& totals) {
  arena::GameConfig config = options.config;
  config.seed = static_cast<std::uint64_t>(totals.matches) + 1;
  arena::Match match(config, make_seats(options, config.seed));
  match.set_timing(options.timing);
  const Clock::time_point start = Clock::now();
  match.start();
  while (match.play_round()) {
  }
  match.finish();
  totals.playing += Clock::now() - start;
  totals.rounds += match.game().round();
  ++totals.matches;
  for (std::size_t i = 0; i < options.seat_names.size(); ++i) {
    if (options.seat_names[i].rfind("ai", 0) != 0) continue;
    totals.library_turns += match.game().player(static_cast<int>(i)).turns_played;
  }
}

void print_rates(const Options& options, const Totals& totals, double whole) {
  const auto rounds = static_cast<double>(totals.rounds);
  std::printf(
      "%-44s %2dx%-2d %9lld rounds %7lld matches %6.1f rounds/match %9.0f rounds/s playing %9.0f rounds/s with set-up",
      options.seats_text.c_str(), options.config.height, options.config.width, totals.rounds, totals.matches,
      rounds / static_cast<double>(totals.matches), rounds / seconds(totals.playing), rounds / whole);
  // A library turn's whole cost as the match sees it (rounds' bot turns and
  // the engine's work included): comparing ai with ai-child shows a child
  // process's cost per turn.
  if (totals.library_turns > 0) {
    std::printf(" %7.1f us playing per library turn",
                seconds(totals.playing) * 1e6 / static_cast<double>(totals.library_turns));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) return usage();
  if (!options->traces.empty()) fs::create_directories(options->traces);

  Totals totals;
  const Clock::time_point begin = Clock::now();
  try {
    while (seconds(Clock::now() - begin) < options->budget) play_match(*options, totals);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ia_arena_rounds: %s\n", e.what());
    return 1;
  }
  print_rates(*options, totals, seconds(Clock::now() - begin));
  return 0;
}
