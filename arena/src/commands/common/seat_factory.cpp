/*
 * Turns the command line's seat choices into the playing seats of each match. from_options first
 * settles which library the plain "ai" seats play, then make builds bots, human seats and library
 * seats in seat order. Each seat is seeded from the match seed and its seat index. Library seats
 * start from one shared settings template, copied for each seat so that a per-seat generator seed
 * never carries over to the next seat.
 */
#include "commands/common/seat_factory.h"

#include "commands/common/built_library.h"
#include "commands/common/trace_folder.h"
#include "hosting/library_seed.h"
#include "hosting/serialized_seat.h"
#include "rules/bots.h"
#include "rules/errors.h"
#include "rules/rng.h"

namespace arena::app {

namespace fs = std::filesystem;

// The library form uses generic_string, so the path is shown with '/' separators on every
// platform. A bot, and any kind not listed, falls out of the switch and is shown by its bot name.
std::string seat_text(const SeatChoice& seat) {
  switch (seat.kind) {
    case SeatChoice::Kind::kDefaultLibrary:
      return "ai";
    case SeatChoice::Kind::kLibrary:
      return "ai:" + (seat.name.empty() ? "" : seat.name + "=") + seat.library.generic_string();
    case SeatChoice::Kind::kHuman:
      return "human";
    case SeatChoice::Kind::kBot:
      break;
  }
  return seat.bot;
}

SeatFactory::SeatFactory(std::vector<SeatChoice> choices, std::optional<fs::path> default_library,
                         LibrarySeatSettings library_settings, bool reseed_libraries)
    : choices_(std::move(choices)),
      default_library_(std::move(default_library)),
      library_settings_(std::move(library_settings)),
      reseed_libraries_(reseed_libraries) {}

SeatFactory SeatFactory::from_options(const GameOptions& options) {
  std::optional<fs::path> default_library = options.library;
  // The built library is looked up only when a plain "ai" seat needs it and no --library was
  // given. A run without such seats therefore never depends on a built library being present.
  for (const SeatChoice& s : options.seats) {
    if (s.kind == SeatChoice::Kind::kDefaultLibrary && !default_library) default_library = built_library_file();
  }
  // --library-seed clock (library_seed_from_clock) turns reseeding off; every other setting
  // reseeds.
  return SeatFactory(options.seats, default_library, library_seat_settings(options), !options.library_seed_from_clock);
}

std::vector<std::string> SeatFactory::seat_names() const {
  std::vector<std::string> names;
  for (const SeatChoice& s : choices_) names.push_back(seat_text(s));
  return names;
}

bool SeatFactory::has_libraries() const {
  for (const SeatChoice& s : choices_) {
    if (is_library(s)) return true;
  }
  return false;
}

const fs::path& SeatFactory::library_file(const SeatChoice& seat) const {
  if (seat.kind == SeatChoice::Kind::kLibrary) return seat.library;
  if (!default_library_) throw SetupError("no library for the 'ai' seats");
  return *default_library_;
}

std::vector<std::unique_ptr<Seat>> SeatFactory::make(std::uint64_t seed, const fs::path& trace_folder) const {
  // The identity order: seat k plays choice k.
  std::vector<std::size_t> in_order(choices_.size());
  for (std::size_t i = 0; i < in_order.size(); ++i) in_order[i] = i;
  return make(seed, trace_folder, in_order);
}

std::vector<std::unique_ptr<Seat>> SeatFactory::make(std::uint64_t seed, const fs::path& trace_folder,
                                                     const std::vector<std::size_t>& choice_of_seat) const {
  std::vector<std::unique_ptr<Seat>> seats;
  // choice_of_seat needs at least choices_.size() entries, and .at throws std::out_of_range
  // otherwise. The seed, the seat passed to library_generator_seed and the trace file all follow
  // the seat index i, not the choice. A rotated order therefore gives seat k the same seed stream
  // and seatk.txt whichever player sits there.
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    const SeatChoice& wanted = choices_[choice_of_seat.at(i)];
    if (wanted.kind == SeatChoice::Kind::kBot) {
      // Offset by one, so seat 0 takes derive_seed(seed, 1), seat 1 takes derive_seed(seed, 2),
      // and so on.
      seats.push_back(make_bot(wanted.bot, derive_seed(seed, 1 + i)));
      continue;
    }
    if (wanted.kind == SeatChoice::Kind::kHuman) {
      // Without set_human_seats this throws only when a human seat is actually built, not when the
      // factory is made.
      if (!human_seat_) throw SetupError("a human seat plays only in a match on a terminal");
      seats.push_back(human_seat_());
      continue;
    }
    const fs::path& library = library_file(wanted);
    create_folder(trace_folder);
    // A copy, because generator_seed is changed for this seat alone.
    LibrarySeatSettings settings = library_settings_;
    if (reseed_libraries_) settings.generator_seed = library_generator_seed(seed, static_cast<int>(i));
    std::unique_ptr<Seat> seat = make_library_seat(library, seat_trace_file(trace_folder, i), settings);
    // The wrapper is applied only when libraries load in this process; child-process seats are
    // used as made.
    if (library_settings_.in_process) seat = std::make_unique<SerializedSeat>(std::move(seat));
    seats.push_back(std::move(seat));
  }
  return seats;
}

}  // namespace arena::app
