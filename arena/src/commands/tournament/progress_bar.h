// A one-line progress bar for a long run, redrawn in place with '\r' on a
// terminal, and silent when the stream is a file or a pipe (logs and
// captured output stay clean).
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace arena::app {

bool is_terminal(std::FILE* stream);

// "[#######.............]  35/100  12.3 matches/s  ETA 0:05"
std::string progress_line(long long done, long long total, double elapsed_seconds);

class ProgressBar {
 public:
  ProgressBar(std::FILE* stream, long long total);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Redraws at most every 100 ms, and always for the last one.
  void update(long long done);
  // Clears the line so what follows starts on a clean one.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(const std::string& text);

  std::FILE* stream_;
  long long total_;
  bool enabled_;
  Clock::time_point begin_;
  Clock::time_point last_draw_;
  std::size_t drawn_width_ = 0;
};

}  // namespace arena::app
