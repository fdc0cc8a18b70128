// A helper program started as a child process, for Linux and Windows: its
// standard output and error go to a file the arena measures, and it talks to
// the arena over two dedicated pipes (its standard input is empty). The pipe
// ends are passed by number: `program --pipes <read end> <write end>`.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "hosting/pipe_end.h"

namespace arena::platform {

// The seat helper's file name: arena_seat, or arena_seat.exe on Windows.
const char* seat_helper_file_name();

// A file created (truncated) for a child's output. The arena keeps it open
// to read its size while the child writes.
class ChildOutputFile {
 public:
  explicit ChildOutputFile(const std::filesystem::path& file);  // throws SetupError
  ~ChildOutputFile();
  ChildOutputFile(const ChildOutputFile&) = delete;
  ChildOutputFile& operator=(const ChildOutputFile&) = delete;

  std::uint64_t size() const;
  PipeEnd::Native native() const { return native_; }

 private:
  PipeEnd::Native native_;
};

// How a child process ended.
struct ChildExit {
  bool crashed = false;               // a signal (Linux), an exception code (Windows)
  bool passed_file_size_cap = false;  // Linux: SIGXFSZ, from RLIMIT_FSIZE
  unsigned long code = 0;             // the signal, exit status or exit code
  // "crashed (signal 11)", "exited with status 3", "crashed (exception 0xc0000005)".
  std::string text() const;
};

class ChildProcess {
 public:
  // Throws SetupError when the program cannot be started. On Windows its job
  // object holds it to `memory_limit` bytes (0: none) and one process; on
  // Linux it leads a process group of its own, and dies with the arena.
  ChildProcess(const std::filesystem::path& program, const ChildOutputFile& output, std::uint64_t memory_limit = 0);
  // Linux: a child the arena is already the parent of (forked for it by the
  // seat server), leading a process group of its own, with the arena's ends
  // of its pipes.
  ChildProcess(long id, PipeEnd to_child, PipeEnd from_child);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  PipeEnd& to_child() { return to_child_; }
  PipeEnd& from_child() { return from_child_; }
  long id() const { return id_; }
  // Windows: the process handle.
  PipeEnd::Native native_process() const { return process_; }

  // The processor time the child has used so far (all its threads), or
  // nothing when it cannot be read (on Linux, once the child is reaped).
  std::optional<std::chrono::nanoseconds> cpu_time() const;

  // Ends the child and everything it started (its process group, its job)
  // at once. Safe from another thread while this one waits
  // on the pipes, as long as wait() has not started.
  void kill();
  // Closes the pipes, gives the child `grace` to end by itself, kills it
  // past that, and reaps it. The first call decides; later ones repeat it.
  ChildExit wait(std::chrono::milliseconds grace);

 private:
  PipeEnd to_child_;
  PipeEnd from_child_;
  long id_ = 0;
  PipeEnd::Native process_ = PipeEnd::kClosed;  // Windows: the process handle
  PipeEnd::Native job_ = PipeEnd::kClosed;      // Windows: kills the child with the arena
  std::optional<ChildExit> exit_;
};

}  // namespace arena::platform
