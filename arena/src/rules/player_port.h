// One player's side of the game: the arena's answers to the services of the
// library's table, bound to a game and a player index. This is the one place
// that says what each service answers, under the public header's names;
// everything else in the arena derives from the header's list. Library
// seats reach it through the service table; the built-in bots call it
// directly, so both play by the same rules.
#pragma once

#include <cstdint>

#include "ia/host_api.h"
#include "rules/game.h"

namespace arena {

// The services that change the game: a move and a drop. Every other one
// only reads it, so its answers hold until the next action.
constexpr bool is_action(int slot) { return slot == IA_SLOT_ALLER_XY || slot == IA_SLOT_POSER_BOMBE; }

class PlayerPort {
 public:
  // Game actions belong to a turn: before round 1 (init_ia) a port answers
  // the queries but refuses aller_xy and poser_bombe (0, nothing changes).
  enum class Actions { kAllowed, kRefused };

  PlayerPort(Game& game, int player, Actions actions = Actions::kAllowed)
      : game_(&game), player_(player), actions_(actions) {}

  Game& game() const { return *game_; }
  int player() const { return player_; }

  std::int32_t contenu_case(std::int32_t x, std::int32_t y) const { return game_->content_code(x, y); }
  std::int32_t aller_xy(std::int32_t x, std::int32_t y) const {
    return actions_ == Actions::kAllowed && game_->move_to(player_, x, y) ? 1 : 0;
  }
  std::int32_t distance(std::int32_t x, std::int32_t y) const { return game_->distance(player_, x, y); }
  std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) const {
    const Bomb* b = bomb(x, y);
    return b == nullptr ? 0 : b->power;
  }
  std::int32_t delai_bombe(std::int32_t x, std::int32_t y) const {
    const Bomb* b = bomb(x, y);
    return b == nullptr ? 0 : b->fuse;
  }
  std::int32_t peut_poser_bombe() const { return game_->can_drop(player_) ? 1 : 0; }
  std::int32_t poser_bombe() const { return actions_ == Actions::kAllowed && game_->drop(player_) ? 1 : 0; }
  std::int32_t mon_id() const { return player_; }
  std::int32_t nombre_joueurs() const { return game_->player_count(); }
  std::int32_t nombre_joueurs_lice() const { return game_->alive_count(); }
  std::int32_t nombre_tours() const { return game_->round_limit(); }
  std::int32_t tour_courant() const { return game_->round(); }
  std::int32_t largeur_carte() const { return game_->width(); }
  std::int32_t hauteur_carte() const { return game_->height(); }
  std::int32_t deplacements_restants() const { return game_->player(player_).moves_left; }
  std::int32_t position_x(std::int32_t p) const { return valid(p) ? game_->x_of(game_->player(p).cell) : 0; }
  std::int32_t position_y(std::int32_t p) const { return valid(p) ? game_->y_of(game_->player(p).cell) : 0; }
  std::int32_t puissance_joueur(std::int32_t p) const { return valid(p) ? game_->player(p).power : 0; }
  std::int32_t info_joueur_a(std::int32_t p) const { return valid(p) && game_->player(p).alive ? 1 : 0; }
  std::int32_t info_joueur_b(std::int32_t p) const { return valid(p) ? game_->player(p).bombs_left : 0; }

 private:
  bool valid(std::int32_t p) const { return p >= 0 && p < game_->player_count(); }
  const Bomb* bomb(std::int32_t x, std::int32_t y) const {
    return game_->on_board(x, y) ? game_->bomb_at(game_->index(x, y)) : nullptr;
  }

  Game* game_;
  int player_;
  Actions actions_;
};

}  // namespace arena
