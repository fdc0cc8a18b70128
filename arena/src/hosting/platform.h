// The few operating system services the arena needs, for Linux and Windows:
// dynamic libraries, redirecting standard output, and where the running
// program lives.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace arena::platform {

// The folder holding the running executable.
std::filesystem::path executable_directory();
long process_id();
bool is_terminal(std::FILE* stream);
bool stdout_is_terminal();
// The processor time the calling thread has used; nothing when the clock
// cannot be read.
std::optional<std::chrono::nanoseconds> thread_cpu_time();
// File name of the library as the build makes it: libia.so or ia.dll.
const char* library_file_name();

// A new folder `<prefix><random>` in `parent` that no one else can read or
// write (mkdtemp on Linux, mode 0700; on Windows a fresh name that did not
// exist, with the temporary folder's own access rights). Throws SetupError.
std::filesystem::path make_private_folder(const std::filesystem::path& parent, const std::string& prefix);

// Seeds the C runtime generator a library draws from (srand). On Windows the
// library imports msvcrt.dll's rand, whose state is per thread: that one is
// seeded for the calling thread, as well as this program's own runtime's.
void seed_library_generator(unsigned int seed);

// A loaded dynamic library; unloaded when destroyed.
class DynamicLibrary {
 public:
  // Throws SetupError with the loader's reason.
  explicit DynamicLibrary(const std::filesystem::path& file);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // The address of an exported function or variable, or null.
  void* symbol(const char* name) const;

 private:
  void* handle_;
};

// A file that standard output can be pointed at, call after call. Each
// Capture flushes what is pending, points descriptor 1 at the file, and
// flushes and restores it when it ends, so the library's buffered output
// lands whole in the file and the terminal never sees it.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& file);  // truncates; throws SetupError
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  class Capture {
   public:
    explicit Capture(const OutputFile& file);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

   private:
    int saved_;
  };

 private:
  int fd_;
};

}  // namespace arena::platform
