// The services as a seat's child process serves them to its library: the
// queries from the latest snapshot the arena sent, the actions sent to the
// arena through the shared channel, which plays them and answers with their
// result and a fresh snapshot. The child serves one library, on one thread.
#ifndef ARENA_SEAT_CHILD_PORT_H
#define ARENA_SEAT_CHILD_PORT_H

#include <cstdint>
#include <span>

#include "hosting/pipe_end.h"
#include "hosting/query_snapshot.h"
#include "hosting/shared_channel.h"
#include "hosting/seat_protocol.h"
#include "ia/host_api.h"
#include "rules/game.h"

namespace arena::seat {

class ChildPort {
 public:
  // `arena` tells when the arena is gone (see SharedChannel::receive).
  ChildPort(platform::SharedChannel& channel, platform::PipeEnd::Native arena) : channel_(&channel), arena_(arena) {}

  // The snapshot of a kInit or kTurn message; false when it is none.
  bool take_snapshot(std::span<const std::int32_t> words) { return snapshot_.from_words(words); }

  // The table handed to init_ptr_fonctions; it serves this port.
  ia_service* table();

  // The services. They are const like PlayerPort's, so one table layout
  // serves both; an action replaces the snapshot, which is mutable for it.
  std::int32_t contenu_case(std::int32_t x, std::int32_t y) const { return snapshot_.contenu_case(x, y); }
  std::int32_t distance(std::int32_t x, std::int32_t y) const { return snapshot_.distance(x, y); }
  std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) const { return snapshot_.puissance_bombe(x, y); }
  std::int32_t delai_bombe(std::int32_t x, std::int32_t y) const { return snapshot_.delai_bombe(x, y); }
  std::int32_t peut_poser_bombe() const { return snapshot_.peut_poser_bombe(); }
  std::int32_t mon_id() const { return snapshot_.mon_id(); }
  std::int32_t nombre_joueurs() const { return snapshot_.nombre_joueurs(); }
  std::int32_t nombre_joueurs_lice() const { return snapshot_.nombre_joueurs_lice(); }
  std::int32_t nombre_tours() const { return snapshot_.nombre_tours(); }
  std::int32_t tour_courant() const { return snapshot_.tour_courant(); }
  std::int32_t largeur_carte() const { return snapshot_.largeur_carte(); }
  std::int32_t hauteur_carte() const { return snapshot_.hauteur_carte(); }
  std::int32_t deplacements_restants() const { return snapshot_.deplacements_restants(); }
  std::int32_t position_x(std::int32_t p) const { return snapshot_.position_x(p); }
  std::int32_t position_y(std::int32_t p) const { return snapshot_.position_y(p); }
  std::int32_t puissance_joueur(std::int32_t p) const { return snapshot_.puissance_joueur(p); }
  std::int32_t info_joueur_a(std::int32_t p) const { return snapshot_.info_joueur_a(p); }
  std::int32_t info_joueur_b(std::int32_t p) const { return snapshot_.info_joueur_b(p); }
  // An action that leaves the game as it is (a refused move or drop, a move
  // to the player's own cell) is answered here from the snapshot, by the
  // rules' own test: only the arena could play it, and it would answer the
  // same and send back the same snapshot. One round trip fewer for each.
  std::int32_t aller_xy(std::int32_t x, std::int32_t y) const {
    switch (move_outcome(snapshot_.distance(x, y), snapshot_.deplacements_restants())) {
      case MoveOutcome::kRefused: return 0;
      case MoveOutcome::kStays: return 1;
      case MoveOutcome::kWalks: break;
    }
    return act(protocol::Action::kMove, x, y);
  }
  std::int32_t poser_bombe() const {
    return snapshot_.peut_poser_bombe() == 0 ? 0 : act(protocol::Action::kDrop, 0, 0);
  }

 private:
  // Ends the process when the arena is gone or answers nonsense.
  std::int32_t act(protocol::Action action, std::int32_t x, std::int32_t y) const;

  platform::SharedChannel* channel_;
  platform::PipeEnd::Native arena_;
  mutable QuerySnapshot snapshot_;
  mutable protocol::Message message_;
};

}  // namespace arena::seat

#endif
