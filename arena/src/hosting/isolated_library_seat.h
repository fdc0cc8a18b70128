// A seat played by a copy of a player library loaded in a child process (the
// arena_seat helper), so that a library that crashes, hangs or floods its
// output costs only its own seat: the seat forfeits and the match goes on.
//
// The child's standard output is the seat's trace file. Each call (init_ia,
// tour) is one exchange through memory both processes map (SharedChannel):
// the arena sends the game's turn state, the child plays the call on its own
// copy of the game through the same PlayerPort, so the library reads and
// does exactly what it would in the arena, and sends back the journal of the
// actions that changed its copy, which the arena then plays on the real
// game. The pipes carry the load, a forfeit the child declares, and tell
// either side when the other is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "hosting/child_process.h"
#include "hosting/seat_protocol.h"
#include "hosting/shared_channel.h"
#include "hosting/shared_processor.h"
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

  long child_id() const { return child_->id(); }
  // The sandbox layers the child reported in force (seat::SandboxLayer bits).
  std::uint32_t sandbox_layers() const { return sandbox_layers_; }

 private:
  void load();
  // Runs one library call to its end, serving its actions, timed here;
  // false when the seat forfeited.
  bool call(protocol::Kind request, PlayerPort& port);
  // Draws a call's time past the turn limit from the bank; false when the
  // bank does not hold it.
  bool draw_from_bank(std::chrono::nanoseconds took);
  std::string late_reason() const;  // late_, as it is made
  bool play_journal(PlayerPort& port, std::span<const std::int32_t> words, bool whole);
  void play_unfinished_journal(PlayerPort& port);
  // A kForfeit the child left on its pipe before it ended, if any.
  std::optional<std::string> declared_forfeit();
  // Stops the child; the journal of the call it did not finish, if any, is
  // played first, as its actions took effect when it made them.
  void give_up(const std::string& reason, PlayerPort* unfinished_call = nullptr);
  // Every read and write of the pipes waits at most `limit` from now.
  void set_deadline(std::chrono::nanoseconds limit);
  bool timed_out();
  std::string cap_reason() const;
  std::string exit_reason(const platform::ChildExit& ended) const;

  std::filesystem::path library_;
  IsolationLimits limits_;
  GeneratorSeed generator_seed_;
  std::string late_;                                // the reason of a late call, the same at every call
  std::optional<platform::SharedChannel> channel_;  // before child_: unmapped after the child is reaped
  std::unique_ptr<platform::ChildOutputFile> trace_;
  std::unique_ptr<platform::ChildProcess> child_;
  std::optional<platform::SharedProcessor> processor_;  // after child_: lets go of the thread before it ends
  std::unique_ptr<Watchdog> watchdog_;                  // after child_: stopped before it
  bool running_ = false;
  std::uint32_t sandbox_layers_ = 0;
  std::chrono::nanoseconds bank_left_{0};
  std::optional<std::chrono::nanoseconds> cpu_;
  protocol::Message out_;
  protocol::Message in_;
};

}  // namespace arena
