// Everything one player's queries can answer between two of its actions:
// the services are pure functions of the game state, so a seat in a child
// process answers them from this copy, sent after every action, instead of
// asking the arena once per call. Every answer is taken through PlayerPort,
// off-board cells and invalid player indexes included, so the child answers
// exactly what the port would.
#ifndef ARENA_CORE_QUERY_SNAPSHOT_H
#define ARENA_CORE_QUERY_SNAPSHOT_H

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/player_port.h"

namespace arena {

class QuerySnapshot {
 public:
  // Takes every answer from the port (the player's distances are searched).
  void capture(const PlayerPort& port);

  // Appends the answers as 32-bit words; from_words() reads them back and
  // returns false when the words do not make a snapshot.
  void append_words(std::vector<std::int32_t>& out) const;
  bool from_words(std::span<const std::int32_t> words);

  std::int32_t contenu_case(std::int32_t x, std::int32_t y) const { return cell(x, y, kContent); }
  std::int32_t distance(std::int32_t x, std::int32_t y) const { return cell(x, y, kDistance); }
  std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) const { return cell(x, y, kBombPower); }
  std::int32_t delai_bombe(std::int32_t x, std::int32_t y) const { return cell(x, y, kBombDelay); }
  std::int32_t peut_poser_bombe() const { return scalar(kCanDrop); }
  std::int32_t mon_id() const { return scalar(kOwnId); }
  std::int32_t nombre_joueurs() const { return scalar(kPlayers); }
  std::int32_t nombre_joueurs_lice() const { return scalar(kPlayersAlive); }
  std::int32_t nombre_tours() const { return scalar(kRoundLimit); }
  std::int32_t tour_courant() const { return scalar(kRound); }
  std::int32_t largeur_carte() const { return scalar(kWidth); }
  std::int32_t hauteur_carte() const { return scalar(kHeight); }
  std::int32_t deplacements_restants() const { return scalar(kMovesLeft); }
  std::int32_t position_x(std::int32_t p) const { return player(p, kX); }
  std::int32_t position_y(std::int32_t p) const { return player(p, kY); }
  std::int32_t puissance_joueur(std::int32_t p) const { return player(p, kPower); }
  std::int32_t info_joueur_a(std::int32_t p) const { return player(p, kInfoA); }
  std::int32_t info_joueur_b(std::int32_t p) const { return player(p, kInfoB); }

 private:
  enum Scalar : std::size_t {
    kOwnId, kPlayers, kPlayersAlive, kRoundLimit, kRound, kWidth, kHeight, kMovesLeft, kCanDrop, kScalarCount
  };
  enum CellAnswer : std::size_t { kContent, kDistance, kBombPower, kBombDelay, kCellAnswerCount };
  enum PlayerAnswer : std::size_t { kX, kY, kPower, kInfoA, kInfoB, kPlayerAnswerCount };
  // Boards past this many cells, or player counts past this, are refused.
  static constexpr std::int64_t kMaxCells = 1 << 20;
  static constexpr std::int64_t kMaxPlayers = 1 << 16;

  std::int32_t scalar(Scalar s) const { return scalars_[s]; }
  std::int32_t cell(std::int32_t x, std::int32_t y, CellAnswer a) const {
    if (x < 0 || y < 0 || x >= scalars_[kHeight] || y >= scalars_[kWidth]) return off_board_[a];
    const auto at = static_cast<std::size_t>(x) * static_cast<std::size_t>(scalars_[kWidth]) + static_cast<std::size_t>(y);
    return cells_[at * kCellAnswerCount + a];
  }
  std::int32_t player(std::int32_t p, PlayerAnswer a) const {
    if (p < 0 || p >= scalars_[kPlayers]) return no_player_[a];
    return players_[static_cast<std::size_t>(p) * kPlayerAnswerCount + a];
  }

  std::array<std::int32_t, kScalarCount> scalars_{};
  std::array<std::int32_t, kCellAnswerCount> off_board_{};
  std::array<std::int32_t, kPlayerAnswerCount> no_player_{};
  std::vector<std::int32_t> cells_;    // kCellAnswerCount per cell, cell x * width + y
  std::vector<std::int32_t> players_;  // kPlayerAnswerCount per player
};

}  // namespace arena

#endif
