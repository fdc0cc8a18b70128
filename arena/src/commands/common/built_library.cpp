/*
 * Finds the built player library: first ../src/<name> from the arena's folder, then <name> beside
 * the arena. It returns the first one that is a regular file, normalized. If neither is, it throws
 * a SetupError naming both paths.
 */
#include "commands/common/built_library.h"

#include <string>
#include <system_error>

#include "hosting/platform.h"
#include "rules/errors.h"

namespace arena::app {

namespace fs = std::filesystem;

fs::path built_library_file() {
  const fs::path dir = platform::executable_directory();
  const char* name = platform::library_file_name();
  const fs::path candidates[] = {dir.parent_path() / "src" / name, dir / name};
  std::error_code error;
  for (const fs::path& c : candidates) {
    if (fs::is_regular_file(c, error)) return c.lexically_normal();
  }
  throw SetupError("the built library was not found (looked for '" + candidates[0].lexically_normal().string() +
                   "' and '" + candidates[1].string() + "'); build the ia target or give --library");
}

}  // namespace arena::app
