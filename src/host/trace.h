// The plain-text trace on standard output. Routines never flush it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace ia::trace {

// Where the trace goes: stdout unless a test redirects it.
std::FILE* stream();
std::FILE* set_stream(std::FILE* out);  // returns the previous stream

// The text followed by a line break (whole-line output).
void line(const char* text);

// Formatted output; the format carries its own "\n".
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void print(const char* format, ...);

void write(const char* bytes, std::size_t count);

}  // namespace ia::trace
