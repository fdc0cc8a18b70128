// The arena's replay pages: `arena replay LOG [-o OUT] [-t DIR]`, and the
// observer behind `--replay FILE` that makes one after a match.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rules/match.h"
#include "rules/match_log.h"

namespace arena::replay {

// The `replay` subcommand; argv[0] is "replay". Prints where the page went
// and returns 0, or prints a one-line error and returns 2.
int replay_main(int argc, const char* const* argv);

// Keeps the match log in memory and writes the page when asked. The file is
// opened at once, so a path that cannot be written fails before the match.
// Past `max_log_bytes` of log the rounds that follow are left out (the final
// record is kept): a longer page would be too heavy for a browser anyway.
class ReplayRecorder final : public MatchObserver {
 public:
  static constexpr std::streamoff kMaxLogBytes = std::streamoff{64} << 20;

  // `trace_folder`: where the library seats' traces go (empty: none).
  ReplayRecorder(std::filesystem::path page, std::filesystem::path trace_folder,
                 std::streamoff max_log_bytes = kMaxLogBytes);
  void on_start(const Match& match) override { log_.on_start(match); }
  void on_round(const Match& match) override;
  void on_end(const Match& match, const Standings& standings) override { log_.on_end(match, standings); }
  // After the match: the page, from the log kept so far.
  void write();

 private:
  std::filesystem::path page_;
  std::filesystem::path trace_folder_;
  std::streamoff max_log_bytes_;
  bool cut_ = false;
  std::ofstream out_;
  std::ostringstream text_;
  JsonLinesLog log_{text_};
};

}  // namespace arena::replay
