#include "commands/common/trace_folder.h"

#include <system_error>

#include "hosting/platform.h"
#include "rules/errors.h"

namespace arena::app {

namespace fs = std::filesystem;

TraceFolder::TraceFolder(const std::optional<fs::path>& given, const std::string& prefix, bool keep) {
  if (!given) {
    std::error_code error;
    fs::path parent = fs::temp_directory_path(error);
    if (error) parent = fs::current_path();
    dir_ = platform::make_private_folder(parent, prefix);
    remove_ = !keep;
    return;
  }
  dir_ = *given;
  std::error_code error;
  fs::create_directories(dir_, error);
  if (error || !fs::is_directory(dir_)) {
    throw SetupError("cannot create the trace folder '" + dir_.string() + "'" +
                     (error ? ": " + error.message() : std::string()));
  }
}

TraceFolder::~TraceFolder() {
  std::error_code ignored;
  if (remove_) fs::remove_all(dir_, ignored);
}

}  // namespace arena::app
