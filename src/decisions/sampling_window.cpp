#include "decisions/sampling_window.h"

#include "host/random_source.h"

namespace ia {
namespace {
constexpr std::int64_t kWindowFactor = 3;
}

SamplingWindow::SamplingWindow(std::int32_t moves, const Joueur& centre)
    : side_(kWindowFactor * moves), half_(side_ / 2), centre_x_(centre.x), centre_y_(centre.y) {}

BoardCell SamplingWindow::draw() const {
  // The remainder takes the sign of the generator's value, so it lies in
  // 0 .. |side| - 1 even for a negative side.
  const std::int64_t rx = next_random();
  const std::int64_t ry = next_random();
  return {rx % side_ + centre_x_ - half_, ry % side_ + centre_y_ - half_};
}

}  // namespace ia
