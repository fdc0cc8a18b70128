/*
 * Writes the formatted message to standard error with a fixed prefix, flushes it, then aborts.
 */
#include "violation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace ia_fuzz {

void violation(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("hostile host: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::fflush(stderr);
  std::abort();
}

}  // namespace ia_fuzz
