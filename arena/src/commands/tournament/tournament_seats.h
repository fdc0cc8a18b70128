// The seats of each match of a tournament, and the folders for their traces.
#ifndef ARENA_APP_TOURNAMENT_SEATS_H
#define ARENA_APP_TOURNAMENT_SEATS_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "commands/match/match_options.h"
#include "hosting/library_seats.h"
#include "rules/seat.h"

namespace arena::app {

class TournamentSeats {
 public:
  // `trace_root` is used only when a seat is a library; `default_library`
  // only for plain "ai" seats.
  TournamentSeats(std::vector<SeatSpec> specs, std::optional<std::filesystem::path> default_library,
                  LibrarySeatSettings library_settings, std::filesystem::path trace_root, bool keep_traces,
                  bool reseed_libraries = true);

  bool has_libraries() const;
  // Bots seeded from the match seed and their seat, as in a single match;
  // library seats reseeded after init_ia from the same (unless told not to),
  // tracing to <trace root>/match-<index>/seat<k>.txt, those
  // loaded in this process wrapped so that their calls never overlap another
  // thread's (a child process's seat needs no such care).
  std::vector<std::unique_ptr<Seat>> make(int index, std::uint64_t seed) const;
  // The same with the specs in another order: seat k holds spec
  // spec_of_seat[k], seeded and traced as seat k.
  std::vector<std::unique_ptr<Seat>> make(int index, std::uint64_t seed,
                                          const std::vector<std::size_t>& spec_of_seat) const;
  // Removes the match's traces unless they are kept.
  void match_done(int index) const;
  std::filesystem::path match_folder(int index) const;

 private:
  std::vector<SeatSpec> specs_;
  std::optional<std::filesystem::path> default_library_;
  LibrarySeatSettings library_settings_;
  std::filesystem::path trace_root_;
  bool keep_traces_;
  bool reseed_libraries_;
};

}  // namespace arena::app

#endif
