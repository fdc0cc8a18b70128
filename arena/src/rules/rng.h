// The arena's own pseudo-random generator: SplitMix64. Every random choice of
// the arena (board generation, hidden bonuses, the bots) comes from one of
// these, seeded from the match seed, so a match without library seats replays
// exactly. The C runtime's rand() belongs to the libraries and is never used
// or seeded here.
#pragma once

#include <cstdint>

namespace arena {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A value in [0, bound) for bound >= 1 (multiply-shift; the bias is far
  // below anything a game could notice).
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32); }

  int below(int bound) { return static_cast<int>(below(static_cast<std::uint32_t>(bound))); }

  // True with probability percent / 100.
  bool percent(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// A seed for an independent stream derived from a match seed, e.g. one per
// seat, so adding a seat does not change the board or the other bots' play.
inline std::uint64_t derive_seed(std::uint64_t seed, std::uint64_t stream) {
  Rng mixer(seed ^ (stream * 0xD1B54A32D192ED03ULL));
  mixer.next();
  return mixer.next();
}

}  // namespace arena
