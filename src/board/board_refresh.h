#pragma once

namespace ia {

// Reads every cell and player from the host and recomputes the danger
// levels. Requires ready_to_play().
void refresh_board();

}  // namespace ia
