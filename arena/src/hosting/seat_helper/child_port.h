// The services as a seat's child process serves them to its library: every
// query and action on the child's own copy of the game, made from the turn
// state the arena sent at the start of the call, through the same PlayerPort
// as in the arena. The actions that change the game go into the call's
// journal in the shared frame, which the arena plays on the real game once
// the call is over (or the child gone). The child serves one library, on
// one thread.
#pragma once

#include <cstdint>
#include <span>

#include "hosting/seat_protocol.h"
#include "hosting/shared_channel.h"
#include "ia/host_api.h"
#include "rules/game.h"
#include "rules/player_port.h"

namespace arena::seat {

class ChildPort {
 public:
  explicit ChildPort(platform::SharedChannel& channel) : channel_(&channel) {}

  // A kInit or kTurn payload: the player, then the turn state. Starts the
  // call's journal; false when the words are none.
  bool begin_call(std::span<const std::int32_t> payload);
  // Sends kCallDone with the journal.
  void end_call(std::uint64_t ns, std::int32_t result);

  // The table handed to init_ptr_fonctions; it serves this port.
  ia_service* table();

  // The services. They are const like PlayerPort's, so one table layout
  // serves both.
  std::int32_t contenu_case(std::int32_t x, std::int32_t y) const { return port().contenu_case(x, y); }
  std::int32_t distance(std::int32_t x, std::int32_t y) const { return port().distance(x, y); }
  std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) const { return port().puissance_bombe(x, y); }
  std::int32_t delai_bombe(std::int32_t x, std::int32_t y) const { return port().delai_bombe(x, y); }
  std::int32_t peut_poser_bombe() const { return port().peut_poser_bombe(); }
  std::int32_t mon_id() const { return port().mon_id(); }
  std::int32_t nombre_joueurs() const { return port().nombre_joueurs(); }
  std::int32_t nombre_joueurs_lice() const { return port().nombre_joueurs_lice(); }
  std::int32_t nombre_tours() const { return port().nombre_tours(); }
  std::int32_t tour_courant() const { return port().tour_courant(); }
  std::int32_t largeur_carte() const { return port().largeur_carte(); }
  std::int32_t hauteur_carte() const { return port().hauteur_carte(); }
  std::int32_t deplacements_restants() const { return port().deplacements_restants(); }
  std::int32_t position_x(std::int32_t p) const { return port().position_x(p); }
  std::int32_t position_y(std::int32_t p) const { return port().position_y(p); }
  std::int32_t puissance_joueur(std::int32_t p) const { return port().puissance_joueur(p); }
  std::int32_t info_joueur_a(std::int32_t p) const { return port().info_joueur_a(p); }
  std::int32_t info_joueur_b(std::int32_t p) const { return port().info_joueur_b(p); }
  std::int32_t aller_xy(std::int32_t x, std::int32_t y) const;
  std::int32_t poser_bombe() const;

 private:
  PlayerPort port() const { return PlayerPort(game_, player_); }
  // Ends the process when the journal is full (a game allows far fewer
  // actions in a call).
  void journal(protocol::Action action, std::int32_t x, std::int32_t y) const;

  platform::SharedChannel* channel_;
  mutable Game game_{GameConfig{}};
  int player_ = 0;
  mutable std::uint32_t journaled_ = 0;
};

}  // namespace arena::seat
