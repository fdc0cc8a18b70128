// A seat played by a copy of a player library loaded in a child process (the
// arena_seat helper), so that a library that crashes, hangs or floods its
// output costs only its own seat: the seat forfeits and the match goes on.
//
// The child's standard output is the seat's trace file. Each call (init_ia,
// tour) is one exchange through memory both processes map (SharedChannel):
// the arena sends the game's turn state, the child plays the call on its own
// copy of the game through the same PlayerPort, so the library reads and
// does exactly what it would in the arena, and sends back the call's time
// and the journal of the actions that changed its copy, which the arena
// then plays on the real game. The pipes carry the load and tell either
// side when the other is gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "hosting/child_process.h"
#include "hosting/shared_channel.h"
#include "hosting/seat_protocol.h"
#include "hosting/watchdog.h"
#include "rules/seat.h"

namespace arena {

struct IsolationLimits {
  std::chrono::milliseconds turn_limit{5000};        // per library call, init_ia included
  std::uint64_t trace_cap = std::uint64_t{64} << 20;  // bytes of the seat's trace
  std::chrono::milliseconds load_limit{60000};       // starting the helper and loading the library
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

  long child_id() const { return child_->id(); }

 private:
  void load();
  // Runs one library call to its end, serving its actions; the call's time,
  // or nothing when the seat forfeited.
  std::optional<std::uint64_t> call(protocol::Kind request, PlayerPort& port);
  bool play_journal(PlayerPort& port, std::span<const std::int32_t> words, bool whole);
  void play_unfinished_journal(PlayerPort& port);
  // Stops the child; the journal of the call it did not finish, if any, is
  // played first, as its actions took effect when it made them.
  void give_up(std::string reason, PlayerPort* unfinished_call);
  std::string cap_reason() const;

  std::filesystem::path library_;
  IsolationLimits limits_;
  std::string late_reason_;  // made once: a call must cost little
  std::optional<platform::SharedChannel> channel_;  // before child_: unmapped after the child is reaped
  std::unique_ptr<platform::ChildOutputFile> trace_;
  std::unique_ptr<platform::ChildProcess> child_;
  std::unique_ptr<Watchdog> watchdog_;  // after child_: stopped before it
  bool running_ = false;
  protocol::Message out_;
  protocol::Message in_;
};

}  // namespace arena
