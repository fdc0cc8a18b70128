#pragma once

namespace ia {

// Prints the mirror: per x, a separator line, a glyph line and a danger
// line, one six-character field per y. Requires world_ready().
void dump_board();

}  // namespace ia
