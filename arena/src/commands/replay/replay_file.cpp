/*
 * Joins a match log with the library seats' trace files into the replay page's HTML, and provides
 * the whole-file reads and writes the replay command uses. replay_from_log parses and checks the
 * log, then adds one "traces" entry per seat: null for a seat that is not a library, a note when
 * its trace cannot be used, or the trace laid out by round. It then renders the page. A trace file
 * that cannot be read becomes a note, while log trouble propagates as LogError.
 */
#include "commands/replay/replay_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "commands/common/trace_folder.h"
#include "commands/replay/replay_log.h"
#include "commands/replay/replay_page.h"
#include "commands/replay/trace_turns.h"
#include "rules/errors.h"

namespace arena::replay {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Past this a trace stays out of the page, which would grow too heavy to open.
constexpr std::uintmax_t kMaxTraceBytes = 16u << 20;

// A trace entry with no turns and a message, the same shape trace_by_round returns, so the page
// handles both alike.
json note(const std::string& text) { return {{"rounds", json::array()}, {"note", text}}; }

json seat_trace(const json& data, int seat, const fs::path& trace_folder) {
  // A seat without a 'kind' counts as not a library and gets null.
  const json& header_seat = data["header"]["seats"][static_cast<std::size_t>(seat)];
  if (header_seat.value("kind", "") != "library") return nullptr;  // bots write no trace
  if (trace_folder.empty()) return note("no trace folder was given (arena replay --traces DIR)");
  const fs::path file = app::seat_trace_file(trace_folder, static_cast<std::size_t>(seat));
  std::error_code error;
  // The size is checked before reading so an oversized trace is never loaded; a missing file shows
  // up as an error code rather than an exception.
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return note("no trace file " + file.string());
  if (size > kMaxTraceBytes) {
    // size >> 20 is whole MiB rounded down, e.g. 20,000,000 bytes shows as 19 MB.
    return note("the trace file " + file.string() + " is too large to embed (" + std::to_string(size >> 20) + " MB)");
  }
  try {
    // A read failure becomes this seat's note instead of stopping the page.
    return trace_by_round(read_file(file), seat, data);
  } catch (const SetupError& e) {
    return note(e.what());
  }
}

}  // namespace

std::string replay_from_log(std::string_view log_text, const fs::path& trace_folder) {
  json data = read_match_log(log_text);
  json traces = json::array();
  // read_match_log checked 'players' against 1 to kMaxPlayers and against the length of 'seats',
  // so seat_trace's indexing stays in range.
  const int seats = data["header"]["players"].get<int>();
  for (int seat = 0; seat < seats; ++seat) traces.push_back(seat_trace(data, seat, trace_folder));
  data["traces"] = std::move(traces);
  return replay_page(data);
}

std::string read_file(const fs::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupError("cannot read '" + file.string() + "'" + system_reason());
  std::error_code error;
  // Opening a directory for reading can succeed, so it is refused here by name, with EISDIR's
  // message.
  if (fs::is_directory(file, error)) throw SetupError("cannot read '" + file.string() + "': " + std::strerror(EISDIR));
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only bad() counts: reaching the end of the file sets eof, which is expected here.
  if (in.bad()) throw SetupError("cannot read '" + file.string() + "'" + system_reason());
  return text;
}

void write_file(const fs::path& file, std::string_view text) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes, so a failed write or flush both leave the stream failed for this one check.
  out.close();
  if (!out) throw SetupError("cannot write '" + file.string() + "'" + system_reason());
}

}  // namespace arena::replay
