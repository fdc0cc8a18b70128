// `arena bench`: a fixed set of seeded matches between the built-in bots
// (no library, no clock), and one signature of all their match logs. Any
// change to the rules, the bots, the board generator or the log changes the
// signature; arena/tests/bench_signature.txt holds the expected one.
#pragma once

#include <cstdint>
#include <string>

namespace arena::app {

// The FNV-1a 64 hash of the match logs, in the order played.
std::uint64_t bench_signature();
// The signature as 16 lower-case hexadecimal digits.
std::string bench_signature_text(std::uint64_t signature);

// argv[0] is "bench". Prints the signature; exit status 0, or 2 with a
// one-line error for a bad command line.
int bench_main(int argc, char** argv);

}  // namespace arena::app
