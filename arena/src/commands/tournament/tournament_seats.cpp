#include "commands/tournament/tournament_seats.h"

#include <string>
#include <system_error>

#include "hosting/library_seed.h"
#include "hosting/serialized_seat.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/rng.h"

namespace arena::app {

namespace fs = std::filesystem;

TournamentSeats::TournamentSeats(std::vector<SeatSpec> specs, std::optional<fs::path> default_library,
                                 LibrarySeatSettings library_settings, fs::path trace_root, bool keep_traces,
                                 bool reseed_libraries)
    : specs_(std::move(specs)),
      default_library_(std::move(default_library)),
      library_settings_(std::move(library_settings)),
      trace_root_(std::move(trace_root)),
      keep_traces_(keep_traces),
      reseed_libraries_(reseed_libraries) {}

bool TournamentSeats::has_libraries() const {
  for (const SeatSpec& s : specs_) {
    if (s.kind != SeatSpec::Kind::kBot) return true;
  }
  return false;
}

fs::path TournamentSeats::match_folder(int index) const { return trace_root_ / ("match-" + std::to_string(index)); }

std::vector<std::unique_ptr<Seat>> TournamentSeats::make(int index, std::uint64_t seed) const {
  std::vector<std::size_t> in_order(specs_.size());
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  return make(index, seed, in_order);
}

std::vector<std::unique_ptr<Seat>> TournamentSeats::make(int index, std::uint64_t seed,
                                                         const std::vector<std::size_t>& spec_of_seat) const {
  std::vector<std::unique_ptr<Seat>> seats;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const SeatSpec& wanted = specs_[spec_of_seat.at(i)];
    if (wanted.kind == SeatSpec::Kind::kBot) {
      seats.push_back(make_bot(wanted.bot, derive_seed(seed, 1 + i)));
      continue;
    }
    if (wanted.kind == SeatSpec::Kind::kDefaultLibrary && !default_library_) {
      throw SetupError("no library for the 'ai' seats");
    }
    const fs::path folder = match_folder(index);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw SetupError("cannot create the trace folder '" + folder.string() + "': " + error.message());
    const fs::path library = wanted.kind == SeatSpec::Kind::kLibrary ? wanted.library : *default_library_;
    const fs::path trace = folder / ("seat" + std::to_string(i) + ".txt");
    LibrarySeatSettings settings = library_settings_;
    if (reseed_libraries_) settings.generator_seed = library_generator_seed(seed, static_cast<int>(i));
    std::unique_ptr<Seat> seat = make_library_seat(library, trace, settings);
    if (library_settings_.in_process) seat = std::make_unique<SerializedSeat>(std::move(seat));
    seats.push_back(std::move(seat));
  }
  return seats;
}

void TournamentSeats::match_done(int index) const {
  if (keep_traces_ || !has_libraries()) return;
  std::error_code ignored;
  fs::remove_all(match_folder(index), ignored);
}

}  // namespace arena::app
