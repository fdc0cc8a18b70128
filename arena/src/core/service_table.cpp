#include "core/service_table.h"

#include <array>
#include <cstdint>

namespace arena {
namespace {

// One port per thread, so calls made from libraries running on different threads each reach their
// own player.
thread_local PlayerPort* serving = nullptr;

using PortQuery0 = std::int32_t (PlayerPort::*)() const;
using PortQuery1 = std::int32_t (PlayerPort::*)(std::int32_t) const;
using PortQuery2 = std::int32_t (PlayerPort::*)(std::int32_t, std::int32_t) const;

template <PortQuery0 method>
std::int32_t serve0() {
  // With no ServingScope active on this thread, a call answers 0 instead of dereferencing null.
  return serving == nullptr ? 0 : (serving->*method)();
}
template <PortQuery1 method>
std::int32_t serve1(std::int32_t a) {
  return serving == nullptr ? 0 : (serving->*method)(a);
}
template <PortQuery2 method>
std::int32_t serve2(std::int32_t a, std::int32_t b) {
  return serving == nullptr ? 0 : (serving->*method)(a, b);
}

// Every slot the library does not use: any arguments, answer 0. Under the
// default C calling convention the caller removes what it pushed, so one
// function without parameters serves every shape.
std::int32_t unused_slot() { return 0; }

template <class Fn>
ia_service entry(Fn fn) {
  // Every entry is stored as ia_service whatever its real shape, so a slot only works when called
  // with the argument count it was built for.
  return reinterpret_cast<ia_service>(fn);
}

std::array<ia_service, IA_SERVICE_TABLE_SIZE> build_table() {
  std::array<ia_service, IA_SERVICE_TABLE_SIZE> t{};
  // Fills every slot first; the assignments below then override only the slots in use, leaving the
  // others at unused_slot.
  t.fill(entry(&unused_slot));
  t[IA_SLOT_CONTENU_CASE] = entry(&serve2<&PlayerPort::contenu_case>);
  t[IA_SLOT_ALLER_XY] = entry(&serve2<&PlayerPort::aller_xy>);
  t[IA_SLOT_DISTANCE] = entry(&serve2<&PlayerPort::distance>);
  t[IA_SLOT_PUISSANCE_BOMBE] = entry(&serve2<&PlayerPort::puissance_bombe>);
  t[IA_SLOT_DELAI_BOMBE] = entry(&serve2<&PlayerPort::delai_bombe>);
  t[IA_SLOT_PEUT_POSER_BOMBE] = entry(&serve0<&PlayerPort::peut_poser_bombe>);
  t[IA_SLOT_POSER_BOMBE] = entry(&serve0<&PlayerPort::poser_bombe>);
  t[IA_SLOT_MON_ID] = entry(&serve0<&PlayerPort::mon_id>);
  t[IA_SLOT_NOMBRE_JOUEURS] = entry(&serve0<&PlayerPort::nombre_joueurs>);
  t[IA_SLOT_NOMBRE_JOUEURS_LICE] = entry(&serve0<&PlayerPort::nombre_joueurs_lice>);
  t[IA_SLOT_NOMBRE_TOURS] = entry(&serve0<&PlayerPort::nombre_tours>);
  t[IA_SLOT_TOUR_COURANT] = entry(&serve0<&PlayerPort::tour_courant>);
  t[IA_SLOT_LARGEUR_CARTE] = entry(&serve0<&PlayerPort::largeur_carte>);
  t[IA_SLOT_HAUTEUR_CARTE] = entry(&serve0<&PlayerPort::hauteur_carte>);
  t[IA_SLOT_DEPLACEMENTS_RESTANTS] = entry(&serve0<&PlayerPort::deplacements_restants>);
  t[IA_SLOT_POSITION_X] = entry(&serve1<&PlayerPort::position_x>);
  t[IA_SLOT_POSITION_Y] = entry(&serve1<&PlayerPort::position_y>);
  t[IA_SLOT_PUISSANCE_JOUEUR] = entry(&serve1<&PlayerPort::puissance_joueur>);
  t[IA_SLOT_INFO_JOUEUR_A] = entry(&serve1<&PlayerPort::info_joueur_a>);
  t[IA_SLOT_INFO_JOUEUR_B] = entry(&serve1<&PlayerPort::info_joueur_b>);
  return t;
}

// Written once before any library sees it; the libraries only read it.
std::array<ia_service, IA_SERVICE_TABLE_SIZE> table = build_table();

}  // namespace

// Returns the table's storage itself, so the slot constants index directly into it.
ia_service* service_table() { return table.data(); }

PlayerPort* serving_port() { return serving; }

// Saves the port that was active, so nested scopes restore it in turn; scopes must end in the
// reverse order of their creation.
ServingScope::ServingScope(PlayerPort& port) : previous_(serving) { serving = &port; }
ServingScope::~ServingScope() { serving = previous_; }

}  // namespace arena
