/*
 * Writes the JSON-lines results file and reads it back for --resume. results_header builds the
 * first line. read_results walks an earlier file line by line: it checks the header, keeps each
 * whole match record once per index, and counts the bytes up to the last whole record.
 * check_resumable compares that header with the new run's. The resuming ResultsWriter then cuts
 * the file to kept_bytes and appends from there, flushing after every line.
 */
#include "commands/tournament/results_file.h"

#include <set>
#include <system_error>

#include "rules/errors.h"

#ifndef ARENA_VERSION
// Without a version given by the build, the header records "unknown".
#define ARENA_VERSION "unknown"
#endif

namespace arena::app {

namespace fs = std::filesystem;

nlohmann::ordered_json results_header(const std::string& command, const nlohmann::ordered_json& options,
                                      const std::vector<Player>& players) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Player& p : players) {
    // Only library players get a path and SHA-256, so check_resumable compares "" with "" for
    // bots.
    nlohmann::ordered_json entry = {{"name", p.name}, {"kind", p.library ? "library" : "bot"}};
    if (p.library) {
      entry["path"] = p.path.generic_string();
      entry["sha256"] = p.sha256;
    }
    list.push_back(entry);
  }
  return {{"type", "header"},   {"format", kResultsFormat}, {"arena_version", ARENA_VERSION},
          {"command", command}, {"options", options},       {"players", list}};
}

namespace {

// The first line: a header of this format.
void check_header(const nlohmann::json& json, const std::string& shown) {
  if (!json.is_object() || json.value("type", "") != "header") {
    throw SetupError(shown + " is no results file (no header line)");
  }
  // A header with no "format" reads as 0 and is rejected like any other format.
  if (json.value("format", 0) != kResultsFormat) {
    throw SetupError(shown + " is of format " + json.value("format", nlohmann::json()).dump() + ", not " +
                     std::to_string(kResultsFormat));
  }
}

// Prefixes the record's own parse error with the file and its line number, as a SetupError.
MatchRecord record_on_line(const nlohmann::json& json, const std::string& shown, int number) {
  try {
    return match_record_from_json(json);
  } catch (const std::exception& e) {
    throw SetupError(shown + " line " + std::to_string(number) + ": " + e.what());
  }
}

}  // namespace

EarlierResults read_results(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupError("--resume: cannot read '" + file.string() + "'");
  const std::string shown = "--resume: '" + file.string() + "'";
  EarlierResults earlier;
  std::set<int> seen;
  std::string line;
  std::uintmax_t at = 0;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline sets eof only when the line had no end, so a last line without '\n' is taken as cut
    // short. end is the offset just past this line, counting its '\n' only when it had one.
    const bool whole = !in.eof();  // a last line without its end was cut short
    const std::uintmax_t end = at + line.size() + (whole ? 1 : 0);
    nlohmann::json json;
    try {
      json = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception&) {
      // A cut-short last line that does not parse is dropped silently; a bad line anywhere else
      // stops the resume.
      if (!whole) break;
      throw SetupError(shown + " line " + std::to_string(number) + " is not JSON");
    }
    const std::string type = json.is_object() ? json.value("type", "") : "";
    // The first line must be the header whatever its type. kept_bytes starts just past it, so a
    // file holding only a header resumes from there.
    if (number == 1) {
      check_header(json, shown);
      earlier.header = json;
      earlier.kept_bytes = end;
    } else if (type == "match") {
      MatchRecord record = record_on_line(json, shown, number);
      // A record whose index was already seen is skipped, keeping the first one, though its bytes
      // still count. Lines of other types, such as a summary, add nothing to kept_bytes, so the
      // resume cuts them off unless a whole record follows them.
      if (whole && seen.insert(record.index).second) earlier.records.push_back(std::move(record));
      if (whole) earlier.kept_bytes = end;
    }
    at = end;
  }
  // An empty file has no header line at all.
  if (number == 0) throw SetupError(shown + " is empty");
  return earlier;
}

void check_resumable(const EarlierResults& earlier, const nlohmann::ordered_json& header) {
  const nlohmann::json now = header;
  if (earlier.header.value("command", "") != now.value("command", "")) {
    throw SetupError("--resume: the file was written by 'arena " + earlier.header.value("command", "?") + "'");
  }
  const nlohmann::json& before = earlier.header.at("options");
  // Only the new run's options are checked: each must be in the earlier header with an equal
  // value. An option that only the earlier file has is not looked at.
  for (const auto& [key, value] : now.at("options").items()) {
    if (!before.contains(key) || before.at(key) != value) {
      throw SetupError("--resume: the file was written with " + key + " " +
                       (before.contains(key) ? before.at(key).dump() : std::string("unset")) + ", not " + value.dump());
    }
  }
  const nlohmann::json& players_before = earlier.header.at("players");
  const nlohmann::json& players_now = now.at("players");
  // Players are compared by position. An earlier file with more players than now still passes this
  // loop.
  for (std::size_t i = 0; i < players_now.size(); ++i) {
    if (i >= players_before.size() || players_before[i].value("name", "") != players_now[i].value("name", "")) {
      throw SetupError("--resume: the file's players are not " + players_now[i].value("name", ""));
    }
    if (players_before[i].value("sha256", "") != players_now[i].value("sha256", "")) {
      throw SetupError("--resume: the library of " + players_now[i].value("name", "") +
                       " is not the one the file was begun with (its SHA-256 differs)");
    }
  }
}

ResultsWriter::ResultsWriter(const fs::path& file, const nlohmann::ordered_json& header) : file_(file) {
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) throw SetupError("cannot write '" + file.string() + "'");
  write(header);
}

ResultsWriter::ResultsWriter(const fs::path& file, std::uintmax_t resume_at) : file_(file) {
  std::error_code error;
  // Drops whatever follows the last whole record, such as a cut-short line or a summary, so new
  // records follow it directly.
  fs::resize_file(file, resume_at, error);
  if (error) throw SetupError("cannot write '" + file.string() + "': " + error.message());
  out_.open(file, std::ios::binary | std::ios::app);
  if (!out_) throw SetupError("cannot write '" + file.string() + "'");
}

void ResultsWriter::write(const nlohmann::ordered_json& line) { write_line(line.dump()); }

void ResultsWriter::write_line(const std::string& text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.put('\n');
  // Flushing each line puts every finished record into the file at once, so an interrupted run
  // leaves them all for --resume.
  out_.flush();
  // The stream's fail state persists, so a failed write, put or flush all show up here.
  if (!out_) throw SetupError("cannot write '" + file_.string() + "'");
}

}  // namespace arena::app
