// The seed a library seat's C runtime generator gets right after its init_ia
// returns, so that a seeded match with library seats plays the same on every
// run. The library seeds the generator from the clock in init_ia; the arena
// reseeds it in the process that runs the library (the seat helper, or the
// arena itself with --in-process), before any tour.
#pragma once

#include <cstdint>

#include "rules/rng.h"

namespace arena {

// The low 32 bits of derive_seed(match seed, 256 + seat index): a stream of
// the match seed apart from the bots' (1 + seat index), so a library seat's
// draws do not repeat a bot's.
inline unsigned int library_generator_seed(std::uint64_t match_seed, int seat_index) {
  return static_cast<unsigned int>(derive_seed(match_seed, 256 + static_cast<std::uint64_t>(seat_index)) & 0xFFFFFFFFu);
}

}  // namespace arena
