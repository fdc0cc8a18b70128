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
  std::chrono::milliseconds turn_limit{5000};  // per library call, init_ia included
  // Per match: a call may run past turn_limit by what is left of it, and
  // that much is drawn from it; a seat that overdraws forfeits.
  std::chrono::milliseconds time_bank{0};
  std::uint64_t trace_cap = std::uint64_t{64} << 20;       // bytes of the seat's trace
  std::chrono::milliseconds load_limit{60000};             // starting the helper and loading the library
  std::uint64_t memory_limit = std::uint64_t{1024} << 20;  // bytes per seat (--memory-limit); 0: none
  bool sandbox = true;                                     // off: --no-sandbox (for a debugger)
};

// What the seat does to the library's C runtime generator after init_ia:
// nothing (the library's own clock seed stands), or srand(seed).
using GeneratorSeed = std::optional<unsigned int>;

// The helper beside the running program.
std::filesystem::path default_seat_helper();

class IsolatedLibrarySeat final : public Seat {
 public:
  // Throws SetupError: the helper is missing or does not start, or the
  // library is refused (the same reasons as LibraryInstance gives).
  IsolatedLibrarySeat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                      const std::filesystem::path& helper, IsolationLimits limits = {},
                      GeneratorSeed generator_seed = std::nullopt);
  ~IsolatedLibrarySeat() override;

  std::string label() const override;
  std::string kind() const override { return "library"; }
  void start(PlayerPort& port) override;
  void play_turn(PlayerPort& port) override;
  bool always_timed() const override { return true; }
  // The child process's own clock, read after each call: what the library
  // burns between calls (on a thread of its own, say) counts too.
  std::optional<std::chrono::nanoseconds> cpu_time() const override { return cpu_; }
  // What is left of the time bank.
  std::chrono::nanoseconds time_bank_left() const { return bank_left_; }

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
  // Runs one library call to its end, serving its actions, timed here;
  // false when the seat forfeited.
  bool call(protocol::Kind request, PlayerPort& port);
  // Draws a call's time past the turn limit from the bank; false when the
  // bank does not hold it.
  bool draw_from_bank(std::chrono::nanoseconds took);
  std::string late_reason() const;
  bool send_snapshot(PlayerPort& port);
  bool answer_action(PlayerPort& port, bool& broken);
  void give_up(const std::string& reason);
  // Every read and write of the pipes waits at most `limit` from now.
  void set_deadline(std::chrono::nanoseconds limit);
  bool timed_out();
  std::string cap_reason() const;
  std::string exit_reason(const platform::ChildExit& ended) const;

  std::filesystem::path library_;
  IsolationLimits limits_;
  GeneratorSeed generator_seed_;
  RemovedWhenDone copy_;  // before child_: removed after the child is reaped
  std::unique_ptr<platform::ChildOutputFile> trace_;
  std::unique_ptr<platform::ChildProcess> child_;
  std::unique_ptr<Watchdog> watchdog_;  // after child_: stopped before it
  bool running_ = false;
  std::uint32_t sandbox_layers_ = 0;
  std::chrono::nanoseconds bank_left_{0};
  std::optional<std::chrono::nanoseconds> cpu_;
  QuerySnapshot snapshot_;
  protocol::Message out_;
  protocol::Message in_;
};

}  // namespace arena
