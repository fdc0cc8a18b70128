/*
 * Builds each match's seats through a SeatFactory and gives every match its own trace folder,
 * match-<index>, under the trace root. The first constructor only builds the factory and
 * delegates. make passes the seed and that folder to the factory, optionally with a reordering of
 * the choices. match_done removes the folder afterwards unless traces are kept or no seat is a
 * library.
 */
#include "commands/tournament/tournament_seats.h"

#include <string>
#include <system_error>

namespace arena::app {

namespace fs = std::filesystem;

TournamentSeats::TournamentSeats(std::vector<SeatChoice> choices, std::optional<fs::path> default_library,
                                 LibrarySeatSettings library_settings, fs::path trace_root, bool keep_traces)
    : TournamentSeats(SeatFactory(std::move(choices), std::move(default_library), std::move(library_settings)),
                      std::move(trace_root), keep_traces) {}

TournamentSeats::TournamentSeats(SeatFactory factory, fs::path trace_root, bool keep_traces)
    : factory_(std::move(factory)), trace_root_(std::move(trace_root)), keep_traces_(keep_traces) {}

fs::path TournamentSeats::match_folder(int index) const { return trace_root_ / ("match-" + std::to_string(index)); }

std::vector<std::unique_ptr<Seat>> TournamentSeats::make(int index, std::uint64_t seed) const {
  return factory_.make(seed, match_folder(index));
}

std::vector<std::unique_ptr<Seat>> TournamentSeats::make(int index, std::uint64_t seed,
                                                         const std::vector<std::size_t>& choice_of_seat) const {
  return factory_.make(seed, match_folder(index), choice_of_seat);
}

void TournamentSeats::match_done(int index) const {
  if (keep_traces_ || !has_libraries()) return;
  std::error_code ignored;
  // Errors go into a discarded error_code, so a folder that cannot be removed, or never existed,
  // does not throw.
  fs::remove_all(match_folder(index), ignored);
}

}  // namespace arena::app
