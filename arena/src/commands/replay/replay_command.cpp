/*
 * Runs the `replay` subcommand and records a replay page during a match. replay_main parses the
 * command line and picks the page path and the trace folder. It then reads the log, builds the
 * page with replay_from_log and writes it, turning LogError and SetupError into one-line messages
 * with exit code 2. ReplayRecorder instead forwards the match's start, round and end calls to a
 * JsonLinesLog that writes into an in-memory string stream, and write() feeds that text to the
 * same replay_from_log once the match is over.
 */
#include "commands/replay/replay_command.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "commands/common/output_files.h"
#include "commands/replay/replay_file.h"
#include "commands/replay/replay_log.h"
#include "rules/errors.h"
#include "rules/printable.h"

namespace arena::replay {
namespace {

namespace fs = std::filesystem;

// Writes the exact bytes of `text` and flushes at once, so each message is out before the command
// returns its exit code.
void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int replay_main(int argc, const char* const* argv) {
  CLI::App app{
      "Turns a match log (arena --log) into a replay page: one HTML file that opens in a browser, "
      "with no network."};
  app.name("arena replay");
  std::string log;
  std::string page;
  std::string traces;
  app.add_option("LOG", log, "The match log (JSON lines)")->required()->type_name("FILE");
  app.add_option("-o,--output", page, "The page to write [default: the log's name with .html]")->type_name("FILE");
  app.add_option("-t,--traces", traces,
                 "The trace folder of the match, to show the library seats' turns [default: the log's own folder "
                 "when it holds seat<k>.txt files, as a tournament's --logs folders do]")
      ->type_name("DIR");
  // CLI11 reports a help request as CallForHelp, so it prints usage and returns 0; any other parse
  // failure returns 2, like the errors below.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    print(stdout, app.help());
    return 0;
  } catch (const CLI::ParseError& e) {
    print(stderr, "arena: error: " + printable(e.what()) + "\n");
    return 2;
  }
  const fs::path log_file(log);
  // Default page: the log's path with its extension swapped, e.g. runs/m.jsonl gives runs/m.html.
  fs::path page_file = page.empty() ? fs::path(log_file).replace_extension(".html") : fs::path(page);
  // A log already named m.html would get m.html back from the line above; appending gives
  // m.html.html instead.
  if (page.empty() && page_file == log_file) page_file += ".html";  // never over the log itself
  fs::path trace_folder(traces);
  if (traces.empty()) {
    const fs::path beside = log_file.has_parent_path() ? log_file.parent_path() : fs::path(".");
    std::error_code error;
    // With no -t, the log's folder becomes the trace folder only if one of seat0.txt to seat3.txt
    // is a regular file there; a failed check counts as absent, and the loop stops at the first
    // hit.
    for (int seat = 0; seat < 4 && trace_folder.empty(); ++seat) {
      if (fs::is_regular_file(beside / ("seat" + std::to_string(seat) + ".txt"), error)) trace_folder = beside;
    }
  }
  try {
    // Runs before anything is read or written, so whatever it refuses leaves every file untouched.
    app::refuse_outputs_over_inputs({{"the match log", log_file}}, {{"the replay page", page_file}});
    const std::string html = replay_from_log(read_file(log_file), trace_folder);
    write_file(page_file, html);
  } catch (const LogError& e) {
    print(stderr, "arena: error: the match log '" + printable(log_file.string()) +
                      "' cannot be replayed: " + printable(e.what()) + "\n");
    return 2;
  } catch (const SetupError& e) {
    print(stderr, "arena: error: " + printable(e.what()) + "\n");
    return 2;
  }
  // Reached only once the page is written; the path printed is the one chosen above, default
  // included.
  print(stdout, "Replay: " + printable(page_file.string()) + "\n");
  return 0;
}

// The page is opened and truncated here so an unwritable path throws before the match starts;
// errno is reset first so a stale value from an earlier call is not reported as the reason.
ReplayRecorder::ReplayRecorder(fs::path page, fs::path trace_folder, std::streamoff max_log_bytes)
    : page_(std::move(page)), trace_folder_(std::move(trace_folder)), max_log_bytes_(max_log_bytes) {
  errno = 0;
  out_.open(page_, std::ios::binary | std::ios::trunc);
  if (!out_) throw SetupError("cannot write the replay page '" + page_.string() + "'" + system_reason());
}

void ReplayRecorder::on_round(const Match& match) {
  // Once cut, always cut: the page's rounds must follow each other.
  cut_ = cut_ || text_.tellp() >= max_log_bytes_;
  // The check uses the log's size before this round, so the round that crosses the limit is still
  // logged: with a limit of 100 bytes and 90 written, this round goes in whole and every later one
  // is dropped. on_end still reaches log_, so the final record follows.
  if (!cut_) log_.on_round(match);
}

// Builds the page from the log text kept so far and writes it to the stream opened at
// construction; a failed write leaves the stream failed, so the one check after close covers both.
void ReplayRecorder::write() {
  const std::string html = replay_from_log(text_.str(), trace_folder_);
  out_.write(html.data(), static_cast<std::streamsize>(html.size()));
  errno = 0;
  out_.close();
  if (!out_) throw SetupError("cannot write the replay page '" + page_.string() + "'" + system_reason());
}

}  // namespace arena::replay
