// The seats of each match of a tournament, and the folders for their traces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "commands/common/seat_factory.h"
#include "hosting/library_seats.h"
#include "rules/seat.h"

namespace arena::app {

class TournamentSeats {
 public:
  // `trace_root` is used only when a seat is a library; `default_library`
  // only for plain "ai" seats.
  TournamentSeats(std::vector<SeatChoice> choices, std::optional<std::filesystem::path> default_library,
                  LibrarySeatSettings library_settings, std::filesystem::path trace_root, bool keep_traces);
  TournamentSeats(SeatFactory factory, std::filesystem::path trace_root, bool keep_traces);

  bool has_libraries() const { return factory_.has_libraries(); }
  // The seats of match `index` (SeatFactory::make), library seats tracing
  // to <trace root>/match-<index>/seat<k>.txt.
  std::vector<std::unique_ptr<Seat>> make(int index, std::uint64_t seed) const;
  // The same with the choices in another order: seat k holds choice
  // choice_of_seat[k], seeded and traced as seat k.
  std::vector<std::unique_ptr<Seat>> make(int index, std::uint64_t seed,
                                          const std::vector<std::size_t>& choice_of_seat) const;
  // Removes the match's traces unless they are kept.
  void match_done(int index) const;
  std::filesystem::path match_folder(int index) const;

 private:
  SeatFactory factory_;
  std::filesystem::path trace_root_;
  bool keep_traces_;
};

}  // namespace arena::app
