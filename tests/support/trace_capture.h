// Captures the player's trace for the lifetime of the object: the trace goes
// to a temporary binary file, so the bytes read back are exactly the bytes
// written (no line-end translation on Windows).
#pragma once

#include <cstdio>
#include <string>

namespace ia_test {

class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // The bytes written since the capture began or since the last clear().
  std::string text();
  void clear();

 private:
  std::FILE* file_;
  std::FILE* previous_;
  long start_ = 0;
};

}  // namespace ia_test
