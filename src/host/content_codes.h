// How every routine reads a cell's content code: the one place where the
// codes' meanings live. All comparisons are signed.
#pragma once

#include <cstdint>

#include "ia/host_api.h"

namespace ia::codes {

inline constexpr std::int32_t kFire = 108;       // swept by a blast; harmless
inline constexpr std::int32_t kBombOnPlayer = 110;
inline constexpr std::int32_t kLastPlayerGlyph = 9;  // the dump draws 0..9 (and below) as players

// A code above 108 holds a bomb: the refresh asks for its delay and power.
constexpr bool is_blast_source(std::int32_t code) { return code > kFire; }

// A ray marks an obstacle's cell and stops there. Player codes (below
// NB_JOUEURS), empty cells, fire and bombs let it pass.
constexpr bool is_blast_obstacle(std::int32_t code, std::int32_t player_count) {
  if (code < player_count) return false;
  if (code == kFire) return false;
  if (code == CASE_VIDE) return false;
  if (code >= CASE_BOMBE) return false;
  return true;
}

// Cells that a move may not end on: walls, blocks, bombs and player 0's code.
constexpr bool is_refused_destination(std::int32_t code) {
  return code == CASE_MUR || code == 0 || code == CASE_BLOC || code == CASE_BOMBE ||
         code == kBombOnPlayer;
}

// The three bonus kinds: +1 bomb, +2 power, +1 move.
constexpr bool is_bonus_target(std::int32_t code) { return code >= 104 && code <= 106; }

// The dump's six-character glyph of a code.
constexpr const char* glyph(std::int32_t code) {
  if (code <= kLastPlayerGlyph) return " -_- |";
  if (code >= kBombOnPlayer) return " O_o |";
  switch (code) {
    case CASE_VIDE: return "     |";
    case CASE_MUR: return " ### |";
    case CASE_BLOC: return " [=] |";
    case kFire: return " ^^^ |";
    case CASE_BOMBE: return " (*) |";
    default: return " [ ] |";
  }
}

inline constexpr int kGlyphWidth = 6;

}  // namespace ia::codes
