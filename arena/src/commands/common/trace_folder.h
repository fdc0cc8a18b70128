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
  // The folder given on the command line (created if need be, never
  // removed), else a new private folder `<prefix><random>` in the temporary
  // folder (the current one when there is none), one per run, that no other
  // run shares. Unless `keep`, that private folder goes with what it holds
  // when this object does, even after a failure. Throws SetupError when the
  // folder cannot be made.
  TraceFolder(const std::optional<std::filesystem::path>& given, const std::string& prefix, bool keep);
  ~TraceFolder();
  TraceFolder(TraceFolder&& other) noexcept;
  TraceFolder& operator=(TraceFolder&& other) noexcept;
  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  // Empty for no folder.
  const std::filesystem::path& path() const { return path_; }
  // False when the folder goes with this object.
  bool kept() const { return !remove_when_done_; }

 private:
  void remove();

  std::filesystem::path path_;
  bool remove_when_done_ = false;
};

}  // namespace arena::app
