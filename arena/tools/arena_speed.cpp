// Measures the engine: plays matches of four random bots back to back on one
// core and prints rounds per second (board generation included).
//   arena_speed [rounds=2000000] [height=11] [width=11] [timing=0]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "rules/bots.h"
#include "rules/match.h"
#include "rules/rng.h"

int main(int argc, char** argv) {
  // Arguments are read with atoll and atoi, so text that is not a number counts as 0.
  const long long target = argc > 1 ? std::atoll(argv[1]) : 2000000;
  arena::GameConfig config;
  config.height = argc > 2 ? std::atoi(argv[2]) : 11;
  config.width = argc > 3 ? std::atoi(argv[3]) : 11;
  const bool timing = argc > 4 && std::atoi(argv[4]) != 0;
  config.round_limit = 200;

  long long rounds = 0;
  long long matches = 0;
  const auto begin = std::chrono::steady_clock::now();
  // Matches are always played whole, so the total can pass the target by up to one match's rounds;
  // seeds 1, 2, 3, ... give each run with the same arguments the same seeds.
  while (rounds < target) {
    config.seed = static_cast<std::uint64_t>(matches) + 1;
    std::vector<std::unique_ptr<arena::Seat>> seats;
    for (std::uint64_t i = 0; i < 4; ++i)
      seats.push_back(arena::make_bot("random", arena::derive_seed(config.seed, 1 + i)));
    arena::Match match(config, std::move(seats));
    match.set_timing(timing);
    match.start();
    // play_round returns false once the match is over, and only then is the game's round read as
    // that match's length.
    while (match.play_round()) {
    }
    rounds += match.game().round();
    ++matches;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%lld rounds in %lld matches, %.3f s: %.0f rounds/s (%.1f rounds a match), turn timing %s\n", rounds,
              matches, seconds, static_cast<double>(rounds) / seconds,
              static_cast<double>(rounds) / static_cast<double>(matches), timing ? "on" : "off");
  return 0;
}
