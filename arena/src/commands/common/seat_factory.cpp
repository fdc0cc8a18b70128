#include "commands/common/seat_factory.h"

#include "commands/common/built_library.h"
#include "commands/common/trace_folder.h"
#include "hosting/serialized_seat.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/rng.h"

namespace arena::app {

namespace fs = std::filesystem;

SeatFactory::SeatFactory(std::vector<SeatSpec> specs, std::optional<fs::path> default_library,
                         LibrarySeatSettings library_settings)
    : specs_(std::move(specs)),
      default_library_(std::move(default_library)),
      library_settings_(std::move(library_settings)) {}

SeatFactory SeatFactory::from_options(const GameOptions& options) {
  std::optional<fs::path> default_library = options.library;
  for (const SeatSpec& s : options.seats) {
    if (s.kind == SeatSpec::Kind::kDefaultLibrary && !default_library) default_library = built_library_file();
  }
  return SeatFactory(options.seats, default_library, library_seat_settings(options));
}

bool SeatFactory::has_libraries() const {
  for (const SeatSpec& s : specs_) {
    if (s.kind == SeatSpec::Kind::kDefaultLibrary || s.kind == SeatSpec::Kind::kLibrary) return true;
  }
  return false;
}

std::vector<std::unique_ptr<Seat>> SeatFactory::make(std::uint64_t seed, const fs::path& trace_folder) const {
  std::vector<std::unique_ptr<Seat>> seats;
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const SeatSpec& wanted = specs_[i];
    if (wanted.kind == SeatSpec::Kind::kBot) {
      seats.push_back(make_bot(wanted.bot, derive_seed(seed, 1 + i)));
      continue;
    }
    if (wanted.kind == SeatSpec::Kind::kHuman) {
      if (!human_seat_) throw SetupError("a human seat plays only in a match on a terminal");
      seats.push_back(human_seat_());
      continue;
    }
    if (wanted.kind == SeatSpec::Kind::kDefaultLibrary && !default_library_) {
      throw SetupError("no library for the 'ai' seats");
    }
    create_folder(trace_folder);
    const fs::path& library = wanted.kind == SeatSpec::Kind::kLibrary ? wanted.library : *default_library_;
    std::unique_ptr<Seat> seat = make_library_seat(library, seat_trace_file(trace_folder, i), library_settings_);
    if (library_settings_.in_process) seat = std::make_unique<SerializedSeat>(std::move(seat));
    seats.push_back(std::move(seat));
  }
  return seats;
}

}  // namespace arena::app
