// One game against a hostile host: every answer of every service, the
// generator's values and the order of the entry points come from an input
// in the format of hostile_input.h. The session checks the library as it
// goes and aborts with a message on the first broken promise:
//   - during a call: only the used slots are called, only through the
//     table bound last, only the slots that the running entry point uses,
//     with cells on the board and players inside PLAYERS, and a move or a
//     drop only while the own record names a cell of the board;
//   - after a call: no exception came out, the result is one the routine
//     can give, an entry point that has no table or no world asked and
//     printed nothing, init_ia built exactly the world the host described
//     (or an empty one past the caps), nothing else replaced the world, and
//     the exported globals still describe live arrays of the sizes they
//     claim (ASan-checked when the build has it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ia_fuzz {

// Plays one input. The library's world is reset before and after, so each
// input starts from the state of a freshly loaded library.
void run_hostile_session(const std::uint8_t* data, std::size_t size);

}  // namespace ia_fuzz
