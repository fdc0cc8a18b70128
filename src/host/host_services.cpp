/*
 * Out-of-line forms of the host service wrappers. Each one reads ptr_fonctions at call time,
 * fetches its slot's entry, casts it to the shape for 0, 1 or 2 int arguments and calls it. It
 * answers 0 without calling anything when the table or the entry is null. Nothing is cached, so a
 * later init_ptr_fonctions redirects every following call.
 */
#include "host/host_services.h"

#include "ia/host_api.h"

namespace ia::host {
namespace {

// A null table yields a null entry, which the callers turn into the answer 0.
ia_service entry(ia_slot slot) {
  ia_service* table = ptr_fonctions;
  return table == nullptr ? nullptr : table[slot];
}

// The host's entries are stored as a generic function pointer; each is
// called through the shape of its slot.
std::int32_t call0(ia_slot slot) {
  auto fn = reinterpret_cast<ia_service0>(entry(slot));
  return fn == nullptr ? 0 : fn();
}

// Player services pass the player index as their one argument.
std::int32_t call1(ia_slot slot, std::int32_t a) {
  auto fn = reinterpret_cast<ia_service1>(entry(slot));
  return fn == nullptr ? 0 : fn(a);
}

// Cell services pass x first, then y, unchanged.
std::int32_t call2(ia_slot slot, std::int32_t a, std::int32_t b) {
  auto fn = reinterpret_cast<ia_service2>(entry(slot));
  return fn == nullptr ? 0 : fn(a, b);
}

}  // namespace

// Only the table pointer is checked; its entries may still be null.
bool table_bound() { return ptr_fonctions != nullptr; }

// Each wrapper names its slot and so picks the entry shape; with an unbound table, contenu_case
// answers 0 for every cell.
std::int32_t contenu_case(std::int32_t x, std::int32_t y) { return call2(IA_SLOT_CONTENU_CASE, x, y); }
std::int32_t aller_xy(std::int32_t x, std::int32_t y) { return call2(IA_SLOT_ALLER_XY, x, y); }
std::int32_t distance(std::int32_t x, std::int32_t y) { return call2(IA_SLOT_DISTANCE, x, y); }
std::int32_t puissance_bombe(std::int32_t x, std::int32_t y) { return call2(IA_SLOT_PUISSANCE_BOMBE, x, y); }
std::int32_t delai_bombe(std::int32_t x, std::int32_t y) { return call2(IA_SLOT_DELAI_BOMBE, x, y); }
// With no entry, peut_poser_bombe answers 0, which plan_attack takes as no bomb available.
std::int32_t peut_poser_bombe() { return call0(IA_SLOT_PEUT_POSER_BOMBE); }
std::int32_t poser_bombe() { return call0(IA_SLOT_POSER_BOMBE); }
std::int32_t mon_id() { return call0(IA_SLOT_MON_ID); }
std::int32_t nombre_joueurs() { return call0(IA_SLOT_NOMBRE_JOUEURS); }
std::int32_t nombre_joueurs_lice() { return call0(IA_SLOT_NOMBRE_JOUEURS_LICE); }
std::int32_t nombre_tours() { return call0(IA_SLOT_NOMBRE_TOURS); }
std::int32_t tour_courant() { return call0(IA_SLOT_TOUR_COURANT); }
std::int32_t largeur_carte() { return call0(IA_SLOT_LARGEUR_CARTE); }
std::int32_t hauteur_carte() { return call0(IA_SLOT_HAUTEUR_CARTE); }
std::int32_t deplacements_restants() { return call0(IA_SLOT_DEPLACEMENTS_RESTANTS); }
// refresh_board passes 0 up to NB_JOUEURS - 1 here; the moves pass ID.
std::int32_t position_x(std::int32_t player) { return call1(IA_SLOT_POSITION_X, player); }
std::int32_t position_y(std::int32_t player) { return call1(IA_SLOT_POSITION_Y, player); }
std::int32_t puissance_joueur(std::int32_t player) { return call1(IA_SLOT_PUISSANCE_JOUEUR, player); }
std::int32_t info_joueur_a(std::int32_t player) { return call1(IA_SLOT_INFO_JOUEUR_A, player); }
std::int32_t info_joueur_b(std::int32_t player) { return call1(IA_SLOT_INFO_JOUEUR_B, player); }

}  // namespace ia::host
