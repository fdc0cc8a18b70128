// The generator behind every random draw: the C runtime's rand(), seeded by
// srand(time) in init_ia. Tests replace it here to script the values drawn.
#pragma once

#include <cstdint>

namespace ia {

struct RandomSource {
  int (*next)();                 // a non-negative value, like rand()
  void (*seed)(unsigned int);    // like srand()
  long long (*clock_seconds)();  // calendar time in whole seconds
};

// The runtime's rand/srand/time.
RandomSource runtime_random_source();

// Replaces the source (tests only); returns the previous one.
RandomSource set_random_source(RandomSource source);

void seed_random_from_clock();
std::int32_t next_random();

}  // namespace ia
