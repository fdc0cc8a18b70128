// Typed access to the host's table of services. Each wrapper reads
// ptr_fonctions at the moment of the call (a second init_ptr_fonctions
// redirects every later call) and answers 0 without calling anything when
// the table or its entry is missing.
//
// The wrappers are inline: the refresh makes several host calls per cell,
// and an out-of-line wrapper would add a call and a return to each.
#pragma once

#include <cstdint>

#include "ia/host_api.h"

namespace ia::host {

inline bool table_bound() { return ptr_fonctions != nullptr; }

namespace detail {

inline ia_service entry(ia_slot slot) {
  ia_service* const table = ptr_fonctions;
  return table == nullptr ? nullptr : table[slot];
}

// The host's entries are stored as a generic function pointer; each is
// called through the shape of its slot.
inline std::int32_t call0(ia_slot slot) {
  const auto fn = reinterpret_cast<ia_service0>(entry(slot));
  return fn == nullptr ? 0 : fn();
}

inline std::int32_t call1(ia_slot slot, std::int32_t a) {
  const auto fn = reinterpret_cast<ia_service1>(entry(slot));
  return fn == nullptr ? 0 : fn(a);
}

inline std::int32_t call2(ia_slot slot, std::int32_t a, std::int32_t b) {
  const auto fn = reinterpret_cast<ia_service2>(entry(slot));
  return fn == nullptr ? 0 : fn(a, b);
}

}  // namespace detail

inline std::int32_t contenu_case(std::int32_t x, std::int32_t y) { return detail::call2(IA_SLOT_CONTENU_CASE, x, y); }
inline std::int32_t aller_xy(std::int32_t x, std::int32_t y) { return detail::call2(IA_SLOT_ALLER_XY, x, y); }
inline std::int32_t distance(std::int32_t x, std::int32_t y) { return detail::call2(IA_SLOT_DISTANCE, x, y); }
inline std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) {
  return detail::call2(IA_SLOT_PUISSANCE_BOMBE, x, y);
}
inline std::int32_t delai_bombe(std::int32_t x, std::int32_t y) { return detail::call2(IA_SLOT_DELAI_BOMBE, x, y); }
inline std::int32_t peut_poser_bombe() { return detail::call0(IA_SLOT_PEUT_POSER_BOMBE); }
inline std::int32_t poser_bombe() { return detail::call0(IA_SLOT_POSER_BOMBE); }
inline std::int32_t mon_id() { return detail::call0(IA_SLOT_MON_ID); }
inline std::int32_t nombre_joueurs() { return detail::call0(IA_SLOT_NOMBRE_JOUEURS); }
inline std::int32_t nombre_joueurs_lice() { return detail::call0(IA_SLOT_NOMBRE_JOUEURS_LICE); }
inline std::int32_t nombre_tours() { return detail::call0(IA_SLOT_NOMBRE_TOURS); }
inline std::int32_t tour_courant() { return detail::call0(IA_SLOT_TOUR_COURANT); }
inline std::int32_t largeur_carte() { return detail::call0(IA_SLOT_LARGEUR_CARTE); }
inline std::int32_t hauteur_carte() { return detail::call0(IA_SLOT_HAUTEUR_CARTE); }
inline std::int32_t deplacements_restants() { return detail::call0(IA_SLOT_DEPLACEMENTS_RESTANTS); }
inline std::int32_t position_x(std::int32_t player) { return detail::call1(IA_SLOT_POSITION_X, player); }
inline std::int32_t position_y(std::int32_t player) { return detail::call1(IA_SLOT_POSITION_Y, player); }
inline std::int32_t puissance_joueur(std::int32_t player) { return detail::call1(IA_SLOT_PUISSANCE_JOUEUR, player); }
inline std::int32_t info_joueur_a(std::int32_t player) { return detail::call1(IA_SLOT_INFO_JOUEUR_A, player); }
inline std::int32_t info_joueur_b(std::int32_t player) { return detail::call1(IA_SLOT_INFO_JOUEUR_B, player); }

}  // namespace ia::host
