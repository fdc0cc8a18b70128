// The folder a command's library seats write their traces into.
#ifndef ARENA_APP_TRACE_FOLDER_H
#define ARENA_APP_TRACE_FOLDER_H

#include <filesystem>
#include <optional>
#include <string>

namespace arena::app {

// The folder given on the command line (created if need be, never removed),
// else a new private folder `<prefix><random>` in the temporary folder (the
// current one when there is none), one per run, removed with everything in
// it when this goes unless `keep`. Throws SetupError when it cannot be made.
class TraceFolder {
 public:
  TraceFolder(const std::optional<std::filesystem::path>& given, const std::string& prefix, bool keep);
  // No folder at all (a run without library seats).
  TraceFolder() = default;
  ~TraceFolder();
  TraceFolder(const TraceFolder&) = delete;
  TraceFolder& operator=(const TraceFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // False when the folder goes with this object.
  bool kept() const { return !remove_; }

 private:
  std::filesystem::path dir_;
  bool remove_ = false;
};

}  // namespace arena::app

#endif
