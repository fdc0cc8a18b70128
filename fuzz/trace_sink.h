// Where the library's trace goes during a session: a stream that only
// counts bytes, so that an entry point that has nothing to work on can be
// seen printing nothing. Without cookie streams (not glibc) the trace is
// only thrown away and not counted.
#pragma once

#include <cstddef>
#include <cstdio>

namespace ia_fuzz {

std::FILE* trace_sink();

// Whether trace_bytes() counts anything on this platform.
bool trace_is_counted();

// Bytes written to the sink since the last reset (flush it first).
std::size_t trace_bytes();
void reset_trace_bytes();

}  // namespace ia_fuzz
