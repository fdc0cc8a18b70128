// The one place where the commands make the seats of a match from the
// command line's seat list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "commands/common/game_options.h"
#include "hosting/library_seats.h"
#include "rules/seat.h"

namespace arena::app {

class SeatFactory {
 public:
  // `default_library` is played by the plain "ai" seats; `library_settings`
  // says how library seats are played.
  SeatFactory(std::vector<SeatSpec> specs, std::optional<std::filesystem::path> default_library,
              LibrarySeatSettings library_settings);
  // A command's seats: plain "ai" seats play --library, else the built
  // library (throws SetupError when there is none).
  static SeatFactory from_options(const GameOptions& options);

  // How "human" seats are made: only a match on a terminal can play them.
  void set_human_seats(std::function<std::unique_ptr<Seat>()> make_human) { human_seat_ = std::move(make_human); }

  const std::vector<SeatSpec>& specs() const { return specs_; }
  bool has_libraries() const;

  // The seats of a match played with this seed: bots seeded from the seed
  // and their seat, so a match of bots replays exactly; library seats
  // tracing into seat_trace_file(trace_folder, k), the folder made if need
  // be. A library loaded in this process is wrapped so that its calls never
  // overlap another thread's (see hosting/serialized_seat.h). Throws
  // SetupError when a library seat cannot be set up.
  std::vector<std::unique_ptr<Seat>> make(std::uint64_t seed, const std::filesystem::path& trace_folder) const;

 private:
  std::vector<SeatSpec> specs_;
  std::optional<std::filesystem::path> default_library_;
  LibrarySeatSettings library_settings_;
  std::function<std::unique_ptr<Seat>()> human_seat_;
};

}  // namespace arena::app
