// The one way the moves pick candidate destinations: random cells in a
// square of side 3 x moves around the own position. With an even side the
// square reaches one cell further toward lower coordinates.
#pragma once

#include <cstdint>

#include "ia/host_api.h"

namespace ia {

struct BoardCell {
  std::int64_t x;
  std::int64_t y;
  friend bool operator==(const BoardCell&, const BoardCell&) = default;
};

class SamplingWindow {
 public:
  // Side and half-side are fixed for the whole call; they are computed wide
  // because the host may report any count of moves.
  SamplingWindow(std::int32_t moves, const Joueur& centre);

  // A window of side 0 holds no cell: no draw may be made from it.
  bool empty() const { return side_ == 0; }

  // One draw: two generator values, the first for x, both taken before any
  // test. The cell may lie off the board.
  BoardCell draw() const;

 private:
  std::int64_t side_;
  std::int64_t half_;
  std::int64_t centre_x_;
  std::int64_t centre_y_;
};

}  // namespace ia
