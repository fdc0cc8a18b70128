#include "hosting/library_seats.h"

#include "hosting/library_seat.h"

namespace arena {

std::unique_ptr<Seat> make_library_seat(const std::filesystem::path& library, const std::filesystem::path& trace_file,
                                        const LibrarySeatSettings& settings) {
  if (settings.in_process) return std::make_unique<LibrarySeat>(library, trace_file, settings.generator_seed);
  const std::filesystem::path helper = settings.helper.empty() ? default_seat_helper() : settings.helper;
  return std::make_unique<IsolatedLibrarySeat>(library, trace_file, helper, settings.limits,
                                               settings.generator_seed);
}

}  // namespace arena
