// How the arena's commands end: what they print and their exit status, the
// same for a match and a tournament.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "commands/common/game_options.h"

namespace arena::app {

// Writes and flushes at once, so stdout and stderr interleave as written.
void print(std::FILE* stream, const std::string& text);

// "<what> '<file>': <the system's reason>" for a file that could not be
// opened; errno (cleared before the attempt) gives the reason, when set.
std::string file_error(const std::string& what, const std::filesystem::path& file);

// After a parse that stops the command: its help on stdout (status 0) or
// "arena: error: ..." on stderr (status 2). Otherwise run()'s status, with a
// SetupError as "arena: error: ..." (2) and any other exception as
// "arena: internal error: ..." (1).
int run_command(const ParseOutcome& parsed, const std::function<int()>& run);

}  // namespace arena::app
