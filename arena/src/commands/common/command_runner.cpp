/*
 * Gives each command the same ending. print writes and flushes, file_error builds a file message
 * with the system's reason, and run_command turns a parse outcome or an exception into output and
 * an exit status. Every message that may hold user or library text goes through printable before
 * it is written.
 */
#include "commands/common/command_runner.h"

#include <exception>

#include "rules/errors.h"
#include "rules/printable.h"

namespace arena::app {

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string file_error(const std::string& what, const std::filesystem::path& file) {
  return what + " '" + file.string() + "'" + system_reason();
}

int run_command(const ParseOutcome& parsed, const std::function<int()>& run) {
  if (parsed.status == ParseOutcome::Status::kExit) {
    if (parsed.exit_code == 0) {
      print(stdout, parsed.message);
    } else {
      // Error text is passed through printable because it can echo command-line text or a
      // library's message.
      print(stderr, "arena: error: " + printable(parsed.message) + "\n");
    }
    return parsed.exit_code;
  }
  try {
    return run();
  } catch (const SetupError& e) {
    print(stderr, "arena: error: " + printable(e.what()) + "\n");
    return 2;
  } catch (const std::exception& e) {
    print(stderr, "arena: internal error: " + printable(e.what()) + "\n");
    return 1;
  }
}

}  // namespace arena::app
