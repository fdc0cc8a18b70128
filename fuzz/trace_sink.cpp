/*
 * Gives the library's trace a stream. On glibc it is a cookie stream that only adds to
 * counted_bytes; elsewhere it is the null device and the count stays 0. Either stream is opened
 * once, on the first call.
 */
#include "trace_sink.h"

#include <sys/types.h>

#include "violation.h"

namespace ia_fuzz {
namespace {

std::size_t counted_bytes = 0;

#ifdef __GLIBC__
ssize_t count_trace(void*, const char*, std::size_t size) {
  counted_bytes += size;
  // Reporting the full size tells stdio that every byte was written.
  return static_cast<ssize_t>(size);
}
#endif

}  // namespace

#ifdef __GLIBC__
std::FILE* trace_sink() {
  static std::FILE* stream = [] {
    cookie_io_functions_t io{};
    io.write = count_trace;
    std::FILE* f = fopencookie(nullptr, "w", io);
    if (f == nullptr) violation("cannot open the trace counter");
    // Bytes reach the counter only when the buffer flushes.
    std::setvbuf(f, nullptr, _IOFBF, std::size_t{1} << 16);  // flushed around each call
    return f;
  }();
  return stream;
}
bool trace_is_counted() { return true; }
#else
std::FILE* trace_sink() {
#ifdef _WIN32
  static std::FILE* sink = std::fopen("NUL", "w");
#else
  static std::FILE* sink = std::fopen("/dev/null", "w");
#endif
  if (sink == nullptr) violation("cannot open the trace sink");
  return sink;
}
bool trace_is_counted() { return false; }
#endif

std::size_t trace_bytes() { return counted_bytes; }
void reset_trace_bytes() { counted_bytes = 0; }

}  // namespace ia_fuzz
