#include "support/trace_capture.h"

#include <cstdlib>

#include "host/trace.h"

namespace ia_test {

TraceCapture::TraceCapture() : file_(std::tmpfile()) {
  if (file_ == nullptr) std::abort();
  previous_ = ia::trace::set_stream(file_);
}

TraceCapture::~TraceCapture() {
  ia::trace::set_stream(previous_);
  std::fclose(file_);
}

std::string TraceCapture::text() {
  std::fflush(file_);
  std::fseek(file_, start_, SEEK_SET);
  std::string bytes;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file_)) > 0) bytes.append(chunk, got);
  // A file open for update needs a positioning call between reading and
  // the next write.
  std::fseek(file_, 0, SEEK_END);
  return bytes;
}

void TraceCapture::clear() {
  std::fflush(file_);
  std::fseek(file_, 0, SEEK_END);
  start_ = std::ftell(file_);
}

}  // namespace ia_test
