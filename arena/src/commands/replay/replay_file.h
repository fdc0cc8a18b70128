// A replay page from a match log's text and the trace folder of its match.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace arena::replay {

// The page's HTML. Library seats get their turns from seat<k>.txt in
// `trace_folder` (none when it is empty; the page then says why). Throws
// LogError for a log that cannot be replayed.
std::string replay_from_log(std::string_view log_text, const std::filesystem::path& trace_folder);

// Reads a whole file; throws SetupError naming it when it cannot.
std::string read_file(const std::filesystem::path& file);
// Writes a whole file; throws SetupError naming it when it cannot.
void write_file(const std::filesystem::path& file, std::string_view text);

}  // namespace arena::replay
