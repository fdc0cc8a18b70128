// Sums and differences of times that stop at the ends of long long instead
// of overflowing: a seat's time is the arena's measure, but a clock read
// from another process (or a broken one) may answer anything.
#pragma once

#include <limits>

namespace arena {

constexpr long long saturating_add(long long a, long long b) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// a - b for a clock that only goes forward: 0 when it went back.
constexpr long long elapsed_between(long long earlier, long long later) {
  if (later <= earlier) return 0;
  if (earlier < 0 && later > std::numeric_limits<long long>::max() + earlier)
    return std::numeric_limits<long long>::max();
  return later - earlier;
}

}  // namespace arena
