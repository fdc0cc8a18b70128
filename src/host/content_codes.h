// How every routine reads a cell's content code: the one place where the
// codes' meanings live. Codes are signed values, and every test means
// signed comparisons.
#pragma once

#include <cstdint>

#include "ia/host_api.h"

namespace ia::codes {

inline constexpr std::int32_t kLastPlayerGlyph = 9;  // the dump draws 0..9 (and below) as players

// A code above fire's holds a bomb: the refresh asks for its delay and power.
constexpr bool is_blast_source(std::int32_t code) { return code > CASE_FEU; }

// A ray marks an obstacle's cell and stops there. Player codes (below
// NB_JOUEURS), empty cells, fire and bombs let it pass, which leaves the
// codes from the player count up to fire (excluded) other than the empty
// cell. Every ray step makes this test, so the empty cell, the commonest
// code, is decided first, and the range is one unsigned comparison: with
// low = min(player_count, fire), code - low < fire - low in 32-bit unsigned
// arithmetic holds exactly for low <= code < fire, for any low down to
// INT32_MIN, and never when low is fire.
class BlastObstacleTest {
 public:
  constexpr explicit BlastObstacleTest(std::int32_t player_count)
      : low_(static_cast<std::uint32_t>(player_count < CASE_FEU ? player_count : CASE_FEU)),
        span_(static_cast<std::uint32_t>(CASE_FEU) - low_) {}

  constexpr bool operator()(std::int32_t code) const {
    return code != CASE_VIDE && static_cast<std::uint32_t>(code) - low_ < span_;
  }

 private:
  std::uint32_t low_;
  std::uint32_t span_;
};

constexpr bool is_blast_obstacle(std::int32_t code, std::int32_t player_count) {
  return BlastObstacleTest(player_count)(code);
}

// Cells that a move may not end on: walls, blocks, bombs and player 0's code.
constexpr bool is_refused_destination(std::int32_t code) {
  return code == CASE_MUR || code == 0 || code == CASE_BLOC || code == CASE_BOMBE || code == CASE_BOMBE_JOUEUR;
}

// The three bonus kinds: +1 bomb, +2 power, +1 move.
constexpr bool is_bonus_target(std::int32_t code) { return code >= CASE_BONUS_BOMBE && code <= CASE_BONUS_DEPLACEMENT; }

// What the dump draws for a code; the dump's format holds each picture.
enum class Glyph { kPlayer, kBombOnPlayer, kEmpty, kWall, kBlock, kFire, kBomb, kOther };

constexpr Glyph glyph(std::int32_t code) {
  if (code <= kLastPlayerGlyph) return Glyph::kPlayer;
  if (code >= CASE_BOMBE_JOUEUR) return Glyph::kBombOnPlayer;
  switch (code) {
    case CASE_VIDE:
      return Glyph::kEmpty;
    case CASE_MUR:
      return Glyph::kWall;
    case CASE_BLOC:
      return Glyph::kBlock;
    case CASE_FEU:
      return Glyph::kFire;
    case CASE_BOMBE:
      return Glyph::kBomb;
    default:
      return Glyph::kOther;
  }
}

}  // namespace ia::codes
