// The slot layout of the library's service table, for any object that
// answers the 20 services under their own names (PlayerPort in the arena,
// the child process's port in a seat helper). The table's entries are plain
// functions without a context argument, so each asks `current()` for the
// object it serves; with none, every service answers 0.
#ifndef ARENA_CORE_SERVICE_SLOTS_H
#define ARENA_CORE_SERVICE_SLOTS_H

#include <array>
#include <cstdint>

#include "ia/host_api.h"

namespace arena {

template <class Served, Served* (*current)()>
class ServiceSlots {
 public:
  static std::array<ia_service, IA_SERVICE_TABLE_SIZE> table() {
    std::array<ia_service, IA_SERVICE_TABLE_SIZE> t{};
    t.fill(entry(&unused_slot));
    t[IA_SLOT_CONTENU_CASE] = entry(&serve2<&Served::contenu_case>);
    t[IA_SLOT_ALLER_XY] = entry(&serve2<&Served::aller_xy>);
    t[IA_SLOT_DISTANCE] = entry(&serve2<&Served::distance>);
    t[IA_SLOT_PUISSANCE_BOMBE] = entry(&serve2<&Served::puissance_bombe>);
    t[IA_SLOT_DELAI_BOMBE] = entry(&serve2<&Served::delai_bombe>);
    t[IA_SLOT_PEUT_POSER_BOMBE] = entry(&serve0<&Served::peut_poser_bombe>);
    t[IA_SLOT_POSER_BOMBE] = entry(&serve0<&Served::poser_bombe>);
    t[IA_SLOT_MON_ID] = entry(&serve0<&Served::mon_id>);
    t[IA_SLOT_NOMBRE_JOUEURS] = entry(&serve0<&Served::nombre_joueurs>);
    t[IA_SLOT_NOMBRE_JOUEURS_LICE] = entry(&serve0<&Served::nombre_joueurs_lice>);
    t[IA_SLOT_NOMBRE_TOURS] = entry(&serve0<&Served::nombre_tours>);
    t[IA_SLOT_TOUR_COURANT] = entry(&serve0<&Served::tour_courant>);
    t[IA_SLOT_LARGEUR_CARTE] = entry(&serve0<&Served::largeur_carte>);
    t[IA_SLOT_HAUTEUR_CARTE] = entry(&serve0<&Served::hauteur_carte>);
    t[IA_SLOT_DEPLACEMENTS_RESTANTS] = entry(&serve0<&Served::deplacements_restants>);
    t[IA_SLOT_POSITION_X] = entry(&serve1<&Served::position_x>);
    t[IA_SLOT_POSITION_Y] = entry(&serve1<&Served::position_y>);
    t[IA_SLOT_PUISSANCE_JOUEUR] = entry(&serve1<&Served::puissance_joueur>);
    t[IA_SLOT_INFO_JOUEUR_A] = entry(&serve1<&Served::info_joueur_a>);
    t[IA_SLOT_INFO_JOUEUR_B] = entry(&serve1<&Served::info_joueur_b>);
    return t;
  }

 private:
  using Query0 = std::int32_t (Served::*)() const;
  using Query1 = std::int32_t (Served::*)(std::int32_t) const;
  using Query2 = std::int32_t (Served::*)(std::int32_t, std::int32_t) const;

  template <Query0 method>
  static std::int32_t serve0() {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)();
  }
  template <Query1 method>
  static std::int32_t serve1(std::int32_t a) {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)(a);
  }
  template <Query2 method>
  static std::int32_t serve2(std::int32_t a, std::int32_t b) {
    const Served* s = current();
    return s == nullptr ? 0 : (s->*method)(a, b);
  }

  // Every slot the library does not use: any arguments, answer 0. Under the
  // default C calling convention the caller removes what it pushed, so one
  // function without parameters serves every shape.
  static std::int32_t unused_slot() { return 0; }

  template <class Fn>
  static ia_service entry(Fn fn) {
    return reinterpret_cast<ia_service>(fn);
  }
};

}  // namespace arena

#endif
