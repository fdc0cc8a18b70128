/*
 * Sends all trace output to one shared stream, the redirected file when one is set, else stdout,
 * so tests can capture or silence it.
 */
#include "host/trace.h"

#include <cstdarg>

namespace ia::trace {
namespace {
std::FILE* redirected = nullptr;
}

std::FILE* stream() { return redirected != nullptr ? redirected : stdout; }

// Passing null restores stdout; the returned stream lets a caller put the previous one back.
std::FILE* set_stream(std::FILE* out) {
  std::FILE* previous = redirected;
  redirected = out;
  return previous;
}

void line(const char* text) {
  std::FILE* out = stream();
  std::fputs(text, out);
  std::fputc('\n', out);
}

void print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stream(), format, args);
  va_end(args);
}

void write(const char* bytes, std::size_t count) { std::fwrite(bytes, 1, count, stream()); }

}  // namespace ia::trace
