#include "commands/common/trace_folder.h"

#include <system_error>

#include "rules/errors.h"

namespace arena::app {

namespace fs = std::filesystem;

fs::path create_trace_folder(const std::optional<fs::path>& given, const std::string& default_name) {
  fs::path dir;
  if (given) {
    dir = *given;
  } else {
    std::error_code error;
    dir = fs::temp_directory_path(error);
    if (error) dir = fs::current_path();
    dir /= default_name;
  }
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) {
    throw SetupError("cannot create the trace folder '" + dir.string() + "'" +
                     (error ? ": " + error.message() : std::string()));
  }
  return dir;
}

}  // namespace arena::app
