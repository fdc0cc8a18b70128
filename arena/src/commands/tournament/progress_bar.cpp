/*
 * Builds the text of a progress line and redraws it in place. A ProgressBar is made with the
 * total, fed the count of finished matches through update, and ended with finish, which blanks the
 * line. draw remembers the width it last wrote so that a shorter line fully covers a longer one.
 * On a stream that is not a terminal, every call returns at once.
 */
#include "commands/tournament/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "hosting/platform.h"

namespace arena::app {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Rounds to whole seconds, then shows H:MM:SS from an hour up and M:SS below it: 3725.4 s gives
// "1:02:05", and 65 s gives "1:05".
std::string clock_time(double seconds) {
  const auto total = static_cast<long long>(std::llround(seconds));
  char buffer[48];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

}  // namespace

bool is_terminal(std::FILE* stream) { return platform::is_terminal(stream); }

std::string progress_line(long long done, long long total, double elapsed_seconds) {
  // A total of 0 or less counts as full. done is clamped into [0, total] so the bar never overruns
  // its 30 cells; 35 of 100 fills 10 cells.
  const double share = total > 0 ? static_cast<double>(std::clamp(done, 0LL, total)) / static_cast<double>(total) : 1;
  const auto filled = static_cast<int>(share * kBarWidth);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "] " + std::to_string(done) +
                     "/" + std::to_string(total);
  // With nothing done, or no time passed, there is no rate to project from.
  if (done <= 0 || elapsed_seconds <= 0) return line + "  ETA --:--";
  const double rate = static_cast<double>(done) / elapsed_seconds;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "  %.1f matches/s", rate);
  line += buffer;
  line += done >= total ? "  done in " + clock_time(elapsed_seconds)
                        : "  ETA " + clock_time(static_cast<double>(total - done) / rate);
  return line;
}

ProgressBar::ProgressBar(std::FILE* stream, long long total)
    : stream_(stream), total_(total), enabled_(is_terminal(stream)), begin_(Clock::now()), last_draw_(begin_) {
  if (enabled_) draw(progress_line(0, total_, 0));
}

void ProgressBar::update(long long done) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // An update that reaches the total always draws, so the last line shown is the finished one.
  if (done < total_ && now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  draw(progress_line(done, total_, std::chrono::duration<double>(now - begin_).count()));
}

void ProgressBar::finish() {
  if (!enabled_ || drawn_width_ == 0) return;
  draw(std::string());
  drawn_width_ = 0;
}

void ProgressBar::draw(const std::string& text) {
  // Blanks pad over a longer line drawn before.
  std::string out = "\r" + text;
  // After the blanks, '\r' and the text again leave the cursor right after the text rather than
  // after the padding.
  if (text.size() < drawn_width_) out += std::string(drawn_width_ - text.size(), ' ') + "\r" + text;
  drawn_width_ = text.size();
  std::fwrite(out.data(), 1, out.size(), stream_);
  std::fflush(stream_);
}

}  // namespace arena::app
