#include "hosting/query_snapshot.h"

#include <algorithm>

namespace arena {
namespace {

// A cell and a player index that are never valid: the port's answers there
// are its answers for every off-board cell and every invalid index.
constexpr std::int32_t kFarOff = -1;

}  // namespace

void QuerySnapshot::capture(const PlayerPort& port) {
  scalars_[kOwnId] = port.mon_id();
  scalars_[kPlayers] = port.nombre_joueurs();
  scalars_[kPlayersAlive] = port.nombre_joueurs_lice();
  scalars_[kRoundLimit] = port.nombre_tours();
  scalars_[kRound] = port.tour_courant();
  scalars_[kWidth] = port.largeur_carte();
  scalars_[kHeight] = port.hauteur_carte();
  scalars_[kMovesLeft] = port.deplacements_restants();
  scalars_[kCanDrop] = port.peut_poser_bombe();
  off_board_ = {port.contenu_case(kFarOff, kFarOff), port.distance(kFarOff, kFarOff),
                port.puissance_bombe(kFarOff, kFarOff), port.delai_bombe(kFarOff, kFarOff)};
  no_player_ = {port.position_x(kFarOff), port.position_y(kFarOff), port.puissance_joueur(kFarOff),
                port.info_joueur_a(kFarOff), port.info_joueur_b(kFarOff)};

  const std::int32_t height = scalars_[kHeight];
  const std::int32_t width = scalars_[kWidth];
  cells_.resize(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * kCellAnswerCount);
  auto cell = cells_.begin();
  for (std::int32_t x = 0; x < height; ++x) {
    for (std::int32_t y = 0; y < width; ++y) {
      *cell++ = port.contenu_case(x, y);
      *cell++ = port.distance(x, y);
      *cell++ = port.puissance_bombe(x, y);
      *cell++ = port.delai_bombe(x, y);
    }
  }
  const std::int32_t players = scalars_[kPlayers];
  players_.resize(static_cast<std::size_t>(players) * kPlayerAnswerCount);
  auto answer = players_.begin();
  for (std::int32_t p = 0; p < players; ++p) {
    *answer++ = port.position_x(p);
    *answer++ = port.position_y(p);
    *answer++ = port.puissance_joueur(p);
    *answer++ = port.info_joueur_a(p);
    *answer++ = port.info_joueur_b(p);
  }
}

void QuerySnapshot::append_words(std::vector<std::int32_t>& out) const {
  out.insert(out.end(), scalars_.begin(), scalars_.end());
  out.insert(out.end(), off_board_.begin(), off_board_.end());
  out.insert(out.end(), no_player_.begin(), no_player_.end());
  out.insert(out.end(), cells_.begin(), cells_.end());
  out.insert(out.end(), players_.begin(), players_.end());
}

bool QuerySnapshot::from_words(std::span<const std::int32_t> words) {
  constexpr std::size_t kFixed = std::size_t{kScalarCount} + std::size_t{kCellAnswerCount} + kPlayerAnswerCount;
  if (words.size() < kFixed) return false;
  const std::int64_t height = words[kHeight];
  const std::int64_t width = words[kWidth];
  const std::int64_t players = words[kPlayers];
  if (height < 0 || width < 0 || players < 0 || players > kMaxPlayers || height * width > kMaxCells) return false;
  const auto cell_words = static_cast<std::size_t>(height * width) * kCellAnswerCount;
  const auto player_words = static_cast<std::size_t>(players) * kPlayerAnswerCount;
  if (words.size() != kFixed + cell_words + player_words) return false;

  auto at = words.begin();
  const auto take = [&at](auto& into, std::size_t n) {
    std::copy_n(at, n, into.begin());
    at += static_cast<std::ptrdiff_t>(n);
  };
  take(scalars_, kScalarCount);
  take(off_board_, kCellAnswerCount);
  take(no_player_, kPlayerAnswerCount);
  cells_.resize(cell_words);
  take(cells_, cell_words);
  players_.resize(player_words);
  take(players_, player_words);
  return true;
}

}  // namespace arena
