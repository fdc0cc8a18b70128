// The results file (--results, --resume): JSON lines, flushed line by line.
// A header (the arena's version, the options that decide the results, the
// players with their libraries' SHA-256), one record per match as it ends
// (match_record.h), and a summary once the run ends, whole or interrupted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/common/players.h"
#include "commands/tournament/match_record.h"

namespace arena::app {

inline constexpr int kResultsFormat = 1;

// {"type":"header","format":1,"arena_version":...,"command":...,"options":{...},"players":[...]}
nlohmann::ordered_json results_header(const std::string& command, const nlohmann::ordered_json& options,
                                      const std::vector<Player>& players);

// What an earlier run left in a results file. (The JSON library's destructor
// may allocate to flatten a deep value; a failure there ends the program.)
struct EarlierResults {  // NOLINT(bugprone-exception-escape)
  nlohmann::json header;
  std::vector<MatchRecord> records;  // in file order, one per index
  std::uintmax_t kept_bytes = 0;     // the header and the records, up to the last whole record
};

// Throws SetupError: the file is missing or unreadable, has no header, is of
// another format, or has a broken line before its last (a last line cut
// short by a stop is left out).
EarlierResults read_results(const std::filesystem::path& file);

// Throws SetupError when `earlier` was written by another command, with
// other options or other players (another library file, or the same file
// changed since: its SHA-256 differs), naming the first difference.
void check_resumable(const EarlierResults& earlier, const nlohmann::ordered_json& header);

class ResultsWriter {
 public:
  // A new file with `header` (truncating), or, with `resume_at`, the earlier
  // file cut after its last whole record and written on from there.
  // Throws SetupError when it cannot be written.
  ResultsWriter(const std::filesystem::path& file, const nlohmann::ordered_json& header);
  ResultsWriter(const std::filesystem::path& file, std::uintmax_t resume_at);

  // One line, flushed. Throws SetupError when it cannot be written.
  void write(const nlohmann::ordered_json& line);
  void write_line(const std::string& text);  // JSON text without its line end

 private:
  std::filesystem::path file_;
  std::ofstream out_;
};

}  // namespace arena::app
