/*
 * Routes every random draw through a replaceable set of function pointers, by default rand, srand
 * and time. set_random_source swaps the set and returns the old one.
 */
#include "host/random_source.h"

#include <cstdlib>
#include <ctime>

namespace ia {
namespace {

int runtime_next() { return std::rand(); }
void runtime_seed(unsigned int seed) { std::srand(seed); }
long long runtime_clock() { return static_cast<long long>(std::time(nullptr)); }

RandomSource current{runtime_next, runtime_seed, runtime_clock};

}  // namespace

RandomSource runtime_random_source() { return {runtime_next, runtime_seed, runtime_clock}; }

RandomSource set_random_source(RandomSource source) {
  RandomSource previous = current;
  current = source;
  return previous;
}

// The clock's seconds are converted to unsigned int for the seed.
void seed_random_from_clock() { current.seed(static_cast<unsigned int>(current.clock_seconds())); }

// The runtime's int is converted to 32 bits.
std::int32_t next_random() { return static_cast<std::int32_t>(current.next()); }

}  // namespace ia
