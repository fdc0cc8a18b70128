/*
 * Builds a library seat from its settings: loaded in the arena's process, or an
 * IsolatedLibrarySeat run through the seat helper. Also runs the helper on its own to collect its
 * sandbox report as text.
 */
#include "hosting/library_seats.h"

#include <cstdio>

#include "hosting/library_seat.h"

#ifdef _WIN32
// On Windows the C runtime names these _popen and _pclose.
#define popen _popen
#define pclose _pclose
#endif

namespace arena {

std::string sandbox_report_text(const std::filesystem::path& helper) {
  std::string text = "Sandbox of a library seat in its child process (" + helper.string() + "):\n";
  // The quotes keep a helper path that has spaces as one word for the shell.
  const std::string command = "\"" + helper.string() + "\" --sandbox-report";
  std::FILE* report = popen(command.c_str(), "r");
  if (report == nullptr) return text + "the seat helper cannot be started\n";
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, report)) > 0) text.append(buffer, got);
  // The report read so far is kept, with a note after it.
  if (pclose(report) != 0) text += "(the seat helper did not end normally)\n";
  return text + "With --in-process: none, the libraries run in the arena's own process.\n";
}

std::unique_ptr<Seat> make_library_seat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                                        const LibrarySeatSettings& settings) {
  // In process, the limits and the helper are not used.
  if (settings.in_process) return std::make_unique<LibrarySeat>(library, trace_file, settings.generator_seed);
  const std::filesystem::path helper = settings.helper.empty() ? default_seat_helper() : settings.helper;
  return std::make_unique<IsolatedLibrarySeat>(library, trace_file, helper, settings.limits, settings.generator_seed);
}

}  // namespace arena
