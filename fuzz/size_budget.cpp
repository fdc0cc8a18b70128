/*
 * Trims host answers before the library sees them. fits_the_caps checks sizes against the
 * library's caps with 64-bit values. trim_answer swaps oversized answers for budget values and
 * leaves answers past the caps unchanged.
 */
#include "size_budget.h"

#include "host/world_state.h"
#include "ia/host_api.h"

namespace ia_fuzz {

bool fits_the_caps(const InitAnswers& a) {
  // Negative sizes count as zero here.
  const std::int64_t columns = a.width > 0 ? a.width : 0;
  const std::int64_t rows = a.height > 0 ? a.height : 0;
  const std::int64_t players = a.players > 0 ? a.players : 0;
  if (players > ia::kMaxPlayers || columns > ia::kMaxCells || rows > ia::kMaxCells) return false;
  return rows == 0 || columns <= ia::kMaxCells / rows;
}

std::int32_t trim_answer(int slot, std::int32_t answer, OperationRecord& record) {
  switch (slot) {
    case IA_SLOT_CONTENU_CASE:
      // Only codes above CASE_FEU add to the bomb count; with kBombBudget 8, the ninth such code
      // and every later one read as CASE_VIDE.
      if (answer > CASE_FEU && ++record.bombs > kBombBudget) return CASE_VIDE;
      return answer;
    case IA_SLOT_LARGEUR_CARTE:
      if (answer > kCellBudget && answer <= ia::kMaxCells) return static_cast<std::int32_t>(kCellBudget);
      return answer;
    case IA_SLOT_HAUTEUR_CARTE: {
      const std::int64_t w = record.init.width;
      const std::int64_t h = answer;
      const InitAnswers probe{record.init.width, answer, 0, 0, 0};
      // Example: a width of 8192 and a height of 2 make 16384 cells, so the height becomes 8192 /
      // 8192 = 1.
      if (w > 0 && h > 0 && fits_the_caps(probe) && w * h > kCellBudget) {
        return static_cast<std::int32_t>(kCellBudget / w);
      }
      if (w <= 0 && h > kCellBudget && h <= ia::kMaxCells) {
        // No columns, but the dump still prints three lines per x.
        return static_cast<std::int32_t>(kCellBudget);
      }
      return answer;
    }
    case IA_SLOT_NOMBRE_JOUEURS:
      if (answer > kPlayerBudget && answer <= ia::kMaxPlayers) return kPlayerBudget;
      return answer;
    default:
      return answer;
  }
}

}  // namespace ia_fuzz
