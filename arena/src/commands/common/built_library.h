// Where the library the build made is found, for plain "ai" seats.
#pragma once

#include <filesystem>

namespace arena::app {

// ../src/ from the arena's folder (the build tree), or beside the arena (an
// installed copy). Throws SetupError when neither exists.
std::filesystem::path built_library_file();

}  // namespace arena::app
