// The one place where the commands make the seats of a match from the
// command line's seat list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/common/game_options.h"
#include "hosting/library_seats.h"
#include "rules/seat.h"

namespace arena::app {

// "ai", "ai:PATH" or "ai:NAME=PATH" (a library seat).
inline bool is_library(const SeatChoice& seat) {
  return seat.kind == SeatChoice::Kind::kDefaultLibrary || seat.kind == SeatChoice::Kind::kLibrary;
}

// A seat as typed on the command line: "ai", "ai:NAME=PATH", "greedy", ...
std::string seat_text(const SeatChoice& seat);

class SeatFactory {
 public:
  // `default_library` is played by the plain "ai" seats; `library_settings`
  // says how library seats are played. With `reseed_libraries`, each library
  // seat's generator is reseeded right after init_ia from the match seed and
  // its seat (library_generator_seed), so a seed replays the same match;
  // without, the seed the library takes from the clock stands.
  SeatFactory(std::vector<SeatChoice> choices, std::optional<std::filesystem::path> default_library,
              LibrarySeatSettings library_settings, bool reseed_libraries = true);
  // A command's seats: plain "ai" seats play --library, else the built
  // library (throws SetupError when there is none); reseeded unless
  // --library-seed clock.
  static SeatFactory from_options(const GameOptions& options);

  // How "human" seats are made: only a match on a terminal can play them.
  void set_human_seats(std::function<std::unique_ptr<Seat>()> make_human) { human_seat_ = std::move(make_human); }

  const std::vector<SeatChoice>& choices() const { return choices_; }
  // The seats as typed, in seat order (seat_text).
  std::vector<std::string> seat_names() const;
  bool has_libraries() const;
  const std::optional<std::filesystem::path>& default_library() const { return default_library_; }
  // The library file a library seat plays; throws SetupError for an "ai"
  // seat without a default library.
  const std::filesystem::path& library_file(const SeatChoice& seat) const;

  // The seats of a match played with this seed: bots seeded from the seed
  // and their seat, so a match of bots replays exactly; library seats
  // tracing into seat_trace_file(trace_folder, k), the folder made if need
  // be. A library loaded in this process is wrapped so that its calls never
  // overlap another thread's (see hosting/serialized_seat.h). Throws
  // SetupError when a library seat cannot be set up.
  std::vector<std::unique_ptr<Seat>> make(std::uint64_t seed, const std::filesystem::path& trace_folder) const;
  // The same with the choices in another order: seat k holds choice
  // choice_of_seat[k], seeded and traced as seat k.
  std::vector<std::unique_ptr<Seat>> make(std::uint64_t seed, const std::filesystem::path& trace_folder,
                                          const std::vector<std::size_t>& choice_of_seat) const;

 private:
  std::vector<SeatChoice> choices_;
  std::optional<std::filesystem::path> default_library_;
  LibrarySeatSettings library_settings_;
  bool reseed_libraries_ = true;
  std::function<std::unique_ptr<Seat>()> human_seat_;
};

}  // namespace arena::app
