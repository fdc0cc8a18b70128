/*
 * Creates trace folders and owns the temporary ones. A TraceFolder either names a given folder,
 * which it creates and never removes, or makes a private folder. Unless kept, the private folder
 * is deleted with everything in it on destruction or when another folder is move-assigned over it.
 */
#include "commands/common/trace_folder.h"

#include <system_error>
#include <utility>

#include "hosting/platform.h"
#include "rules/errors.h"

namespace arena::app {

namespace fs = std::filesystem;

void create_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // The is_directory test also refuses a path that ends up being something other than a folder,
  // even when no error code was set.
  if (error || !fs::is_directory(folder)) {
    throw SetupError("cannot create the trace folder '" + folder.string() + "'" +
                     (error ? ": " + error.message() : std::string()));
  }
}

TraceFolder::TraceFolder(const std::optional<fs::path>& given, const std::string& prefix, bool keep) {
  if (given) {
    path_ = *given;
    create_folder(path_);
    return;
  }
  std::error_code error;
  fs::path parent = fs::temp_directory_path(error);
  if (error) parent = fs::current_path();
  path_ = platform::make_private_folder(parent, prefix);
  remove_when_done_ = !keep;
}

TraceFolder::~TraceFolder() { remove(); }

TraceFolder::TraceFolder(TraceFolder&& other) noexcept
    : path_(std::move(other.path_)), remove_when_done_(std::exchange(other.remove_when_done_, false)) {}

TraceFolder& TraceFolder::operator=(TraceFolder&& other) noexcept {
  if (this != &other) {
    // The folder this object already owned goes first, before it takes over the other's.
    remove();
    path_ = std::move(other.path_);
    remove_when_done_ = std::exchange(other.remove_when_done_, false);
  }
  return *this;
}

void TraceFolder::remove() {
  // Cleared after the attempt, so a later destructor call does nothing. remove_all errors are
  // ignored, which can leave the folder or part of it behind.
  if (!remove_when_done_) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  remove_when_done_ = false;
}

}  // namespace arena::app
