// Everything one player's queries can answer between two of its actions:
// the queries are pure functions of the game state, so a seat in a child
// process answers them from this copy, sent after every action, instead of
// asking the arena once per call. Every answer is taken through PlayerPort,
// off-board cells and invalid player indexes included, so the child answers
// exactly what the port would. Which queries there are, and their arity
// (none, a player, a cell), comes from the public header's list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hosting/services.h"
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

  // The answer of the query at `slot`, with its arguments.
  template <int slot>
  std::int32_t answer() const {
    return scalars_[index<slot, 0>()];
  }
  template <int slot>
  std::int32_t answer(std::int32_t p) const {
    constexpr std::size_t a = index<slot, 1>();
    if (p < 0 || p >= players()) return no_player_[a];
    return players_[static_cast<std::size_t>(p) * kPlayerAnswers + a];
  }
  template <int slot>
  std::int32_t answer(std::int32_t x, std::int32_t y) const {
    constexpr std::size_t a = index<slot, 2>();
    if (x < 0 || y < 0 || x >= height() || y >= width()) return off_board_[a];
    const auto at = static_cast<std::size_t>(x) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(y);
    return cells_[at * kCellAnswers + a];
  }

 private:
  static constexpr std::size_t kScalars = services::query_count(0);
  static constexpr std::size_t kPlayerAnswers = services::query_count(1);
  static constexpr std::size_t kCellAnswers = services::query_count(2);
  // Boards past this many cells, or player counts past this, are refused.
  static constexpr std::int64_t kMaxCells = 1 << 20;
  static constexpr std::int64_t kMaxPlayers = 1 << 16;
  // The queries that give the snapshot's own extents.
  static constexpr std::size_t kHeight = services::query_index(IA_SLOT_HAUTEUR_CARTE);
  static constexpr std::size_t kWidth = services::query_index(IA_SLOT_LARGEUR_CARTE);
  static constexpr std::size_t kPlayers = services::query_index(IA_SLOT_NOMBRE_JOUEURS);
  static_assert(services::arity_of(IA_SLOT_HAUTEUR_CARTE) == 0 && services::arity_of(IA_SLOT_LARGEUR_CARTE) == 0 &&
                services::arity_of(IA_SLOT_NOMBRE_JOUEURS) == 0);

  template <int slot, int arity>
  static constexpr std::size_t index() {
    static_assert(!is_action(slot), "an action has no answer ahead of time");
    static_assert(services::arity_of(slot) == arity, "not a query of this arity");
    return services::query_index(slot);
  }
  std::int32_t height() const { return scalars_[kHeight]; }
  std::int32_t width() const { return scalars_[kWidth]; }
  std::int32_t players() const { return scalars_[kPlayers]; }

  std::array<std::int32_t, kScalars> scalars_{};
  std::array<std::int32_t, kCellAnswers> off_board_{};
  std::array<std::int32_t, kPlayerAnswers> no_player_{};
  std::vector<std::int32_t> cells_;    // kCellAnswers per cell, cell x * width + y
  std::vector<std::int32_t> players_;  // kPlayerAnswers per player
};

}  // namespace arena
