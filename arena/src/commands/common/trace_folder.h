// The folder a command's library seats write their traces into, one file
// seat<k>.txt per library seat (a tournament: one such folder per match).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace arena::app {

// The trace file of seat `seat` in a trace folder.
inline std::filesystem::path seat_trace_file(const std::filesystem::path& folder, std::size_t seat) {
  return folder / ("seat" + std::to_string(seat) + ".txt");
}

// Creates `folder` and its parents if need be; throws SetupError when that
// fails.
void create_folder(const std::filesystem::path& folder);

class TraceFolder {
 public:
  // No folder: a command without library seats.
  TraceFolder() = default;
  // The folder given on the command line, else `default_name` in the
  // temporary folder (or the current one when there is none), created if
  // need be. With `remove_when_done` it goes, with what it holds, when this
  // object does, even after a failure.
  TraceFolder(const std::optional<std::filesystem::path>& given, const std::string& default_name,
              bool remove_when_done);
  ~TraceFolder();
  TraceFolder(TraceFolder&& other) noexcept;
  TraceFolder& operator=(TraceFolder&& other) noexcept;
  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  // Empty for no folder.
  const std::filesystem::path& path() const { return path_; }

 private:
  void remove();

  std::filesystem::path path_;
  bool remove_when_done_ = false;
};

}  // namespace arena::app
