// The folder a command's library seats write their traces into.
#ifndef ARENA_APP_TRACE_FOLDER_H
#define ARENA_APP_TRACE_FOLDER_H

#include <filesystem>
#include <optional>
#include <string>

namespace arena::app {

// The folder given on the command line, else `default_name` in the temporary
// folder (or the current one when there is none), created if need be.
// Throws SetupError when it cannot be made.
std::filesystem::path create_trace_folder(const std::optional<std::filesystem::path>& given,
                                          const std::string& default_name);

}  // namespace arena::app

#endif
