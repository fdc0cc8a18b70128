// Files the arena's tests share: what the build puts beside a test program,
// a fresh folder per test, and reading a trace back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "hosting/platform.h"

namespace arena::test_files {

// Relative to the test program's own folder, so the paths hold under wine as
// well.
inline std::filesystem::path beside_test(const char* relative) {
  return (platform::executable_directory() / relative).lexically_normal();
}

#ifdef ARENA_TEST_LIBRARY
// The player library the build made, for the test programs told where it is.
inline std::filesystem::path built_library() { return beside_test(ARENA_TEST_LIBRARY); }
#endif

// An empty folder <temp>/<prefix><name>-<process id>; the process id keeps
// test programs that run at the same time apart.
inline std::filesystem::path fresh_folder(const std::string& name, const std::string& prefix = "arena-test-") {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (prefix + name + "-" + std::to_string(platform::process_id()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace arena::test_files
