// Worlds that the library agrees to build but that would make every run
// slow are trimmed by the host before the library sees them: a width past
// kCellBudget is reported as kCellBudget, a height as what keeps the board
// within kCellBudget cells, a player count as kPlayerBudget, and past
// kBombBudget bombs in one entry point's run the rest read as empty cells
// (each ray of a bomb may run to the board's edge). Sizes past the
// library's caps reach it as they are: it must refuse them. kCellBudget
// leaves room for boards whose dump lines pass the dump's line buffer.
#pragma once

#include <cstdint>

#include "operation_record.h"

namespace ia_fuzz {

inline constexpr std::int64_t kCellBudget = 8192;
inline constexpr std::int32_t kPlayerBudget = 256;
inline constexpr int kBombBudget = 8;

// The library's own rule for a world it agrees to build.
bool fits_the_caps(const InitAnswers& answers);

// The answer the library gets instead of the scripted one. Counts the
// bombs reported in `record`; reads the width init_ia got already.
std::int32_t trim_answer(int slot, std::int32_t answer, OperationRecord& record);

}  // namespace ia_fuzz
