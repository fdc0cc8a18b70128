// Files the arena's tests share: what the build puts beside a test program,
// a fresh folder per test, reading a trace back, and (Linux) the processors
// a thread may run on.
#pragma once

#ifndef _WIN32
#include <sched.h>
#include <sys/types.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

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

#ifndef _WIN32
// The first 64 processors thread `id` (0: the calling one) may run on, as
// bits; 0 when it cannot be read.
inline std::uint64_t processor_mask(pid_t id) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(id, sizeof set, &set) != 0) return 0;
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) {
    if (CPU_ISSET(i, &set)) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

// processor_mask of each thread of process `id` ("self": this one).
inline std::vector<std::uint64_t> thread_processor_masks(const std::string& id) {
  std::vector<std::uint64_t> masks;
  std::error_code error;
  for (std::filesystem::directory_iterator at("/proc/" + id + "/task", error), end; !error && at != end;
       at.increment(error)) {
    masks.push_back(processor_mask(static_cast<pid_t>(std::stol(at->path().filename().string()))));
  }
  return masks;
}
#endif

}  // namespace arena::test_files
