// One end of an anonymous pipe between the arena and a seat's child process:
// exact reads and whole writes, nothing more.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace arena::platform {

class PipeEnd {
 public:
  // A file descriptor, or a HANDLE's value on Windows.
  using Native = std::intptr_t;
  static constexpr Native kClosed = -1;

  PipeEnd() = default;
  explicit PipeEnd(Native native) : native_(native) {}
  ~PipeEnd() { close(); }
  PipeEnd(PipeEnd&& other) noexcept
      : native_(std::exchange(other.native_, kClosed)), deadline_(other.deadline_), timed_out_(other.timed_out_) {}
  PipeEnd& operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, kClosed);
      deadline_ = other.deadline_;
      timed_out_ = other.timed_out_;
    }
    return *this;
  }
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;

  // False at the end of the pipe (the other process is gone) or on an error.
  bool read_exact(void* data, std::size_t size);
  // What is there, at least one byte and at most `size`, waiting for it;
  // 0 at the end of the pipe or on an error.
  std::size_t read_some(void* data, std::size_t size);
  // False when the other end is closed; never raises SIGPIPE.
  bool write_all(const void* data, std::size_t size);
  void close();

  Native native() const { return native_; }
  bool is_open() const { return native_ != kClosed; }

  // Linux: reads and writes wait for the pipe with poll, and give up (as at
  // the end of the pipe, timed_out() then true) at the deadline, so that a
  // process that keeps the other end open without using it cannot hold the
  // arena. On Windows the job object ends everything the seat started, and
  // the pipe with it.
  using Clock = std::chrono::steady_clock;
  void set_deadline(std::optional<Clock::time_point> deadline) {
    deadline_ = deadline;
    timed_out_ = false;
  }
  bool timed_out() const { return timed_out_; }

  // An inherited end named by its number on the command line.
  static std::optional<PipeEnd> from_text(const std::string& text);

 private:
  // Milliseconds left for poll: -1 without a deadline, 0 past it.
  int wait_ms() const;

  Native native_ = kClosed;
  std::optional<Clock::time_point> deadline_;
  bool timed_out_ = false;
};

}  // namespace arena::platform
