// Typed access to the host's table of services. Each wrapper reads
// ptr_fonctions at the moment of the call (a second init_ptr_fonctions
// redirects every later call) and answers 0 without calling anything when
// the table or its entry is missing.
#pragma once

#include <cstdint>

namespace ia::host {

bool table_bound();

std::int32_t contenu_case(std::int32_t x, std::int32_t y);
std::int32_t aller_xy(std::int32_t x, std::int32_t y);
std::int32_t distance(std::int32_t x, std::int32_t y);
std::int32_t puissance_bombe(std::int32_t x, std::int32_t y);
std::int32_t delai_bombe(std::int32_t x, std::int32_t y);
std::int32_t peut_poser_bombe();
std::int32_t poser_bombe();
std::int32_t mon_id();
std::int32_t nombre_joueurs();
std::int32_t nombre_joueurs_lice();
std::int32_t nombre_tours();
std::int32_t tour_courant();
std::int32_t largeur_carte();
std::int32_t hauteur_carte();
std::int32_t deplacements_restants();
std::int32_t position_x(std::int32_t player);
std::int32_t position_y(std::int32_t player);
std::int32_t puissance_joueur(std::int32_t player);
std::int32_t info_joueur_a(std::int32_t player);
std::int32_t info_joueur_b(std::int32_t player);

}  // namespace ia::host
