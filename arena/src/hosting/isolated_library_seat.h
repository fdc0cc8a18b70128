// A seat played by a copy of a player library loaded in a child process (the
// arena_seat helper), so that a library that crashes, hangs or floods its
// output costs only its own seat: the seat forfeits and the match goes on.
//
// The child's standard output is the seat's trace file. At the start of each
// call, and after each action, the arena sends the child a snapshot of every
// query's answer (QuerySnapshot); the child answers the library's queries
// from it and sends only the actions (aller_xy, poser_bombe), which the arena
// plays through the real PlayerPort. A turn costs 1 + (actions) round trips.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "hosting/child_process.h"
#include "hosting/query_snapshot.h"
#include "hosting/seat_protocol.h"
#include "hosting/watchdog.h"
#include "rules/seat.h"

namespace arena {

struct IsolationLimits {
  std::chrono::milliseconds turn_limit{5000};        // per library call, init_ia included
  std::uint64_t trace_cap = std::uint64_t{64} << 20;  // bytes of the seat's trace
  std::chrono::milliseconds load_limit{60000};       // starting the helper and loading the library
  std::uint64_t memory_limit = std::uint64_t{1024} << 20;  // bytes per seat (--memory-limit); 0: none
  bool sandbox = true;                                // off: --no-sandbox (for a debugger)
};

// The helper beside the running program.
std::filesystem::path default_seat_helper();

class IsolatedLibrarySeat final : public Seat {
 public:
  // Throws SetupError: the helper is missing or does not start, or the
  // library is refused (the same reasons as LibraryInstance gives).
  IsolatedLibrarySeat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                      const std::filesystem::path& helper, IsolationLimits limits = {});
  ~IsolatedLibrarySeat() override;

  std::string label() const override;
  std::string kind() const override { return "library"; }
  void start(PlayerPort& port) override;
  // The tour() call as the child timed it.
  std::optional<std::chrono::nanoseconds> play_turn(PlayerPort& port) override;

  const std::filesystem::path& copy_path() const { return copy_.path; }
  long child_id() const { return child_->id(); }
  // The sandbox layers the child reported in force (seat::SandboxLayer bits).
  std::uint32_t sandbox_layers() const { return sandbox_layers_; }

 private:
  // Removes the private copy once the child that loaded it is gone.
  struct RemovedWhenDone {
    std::filesystem::path path;
    ~RemovedWhenDone();
  };

  void load();
  // Runs one library call to its end, serving its actions; the call's time,
  // or nothing when the seat forfeited.
  std::optional<std::uint64_t> call(protocol::Kind request, PlayerPort& port);
  bool send_snapshot(PlayerPort& port);
  bool answer_action(PlayerPort& port, bool& broken);
  void give_up(std::string reason);
  // Every read and write of the pipes waits at most `limit` from now.
  void set_deadline(std::chrono::milliseconds limit);
  bool timed_out();
  std::string cap_reason() const;
  std::string exit_reason(const platform::ChildExit& ended) const;

  std::filesystem::path library_;
  IsolationLimits limits_;
  RemovedWhenDone copy_;  // before child_: removed after the child is reaped
  std::unique_ptr<platform::ChildOutputFile> trace_;
  std::unique_ptr<platform::ChildProcess> child_;
  std::unique_ptr<Watchdog> watchdog_;  // after child_: stopped before it
  bool running_ = false;
  std::uint32_t sandbox_layers_ = 0;
  QuerySnapshot snapshot_;
  protocol::Message out_;
  protocol::Message in_;
};

}  // namespace arena
