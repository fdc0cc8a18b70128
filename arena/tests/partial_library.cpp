// A stand-in library with every exported name but one (simul_bombe), to
// check that the arena refuses it and says which name is missing.
#include <cstdint>

#ifdef _WIN32
#define PARTIAL_EXPORT __declspec(dllexport)
#else
#define PARTIAL_EXPORT __attribute__((visibility("default")))
#endif

using Service = void (*)();

extern "C" {
PARTIAL_EXPORT Service* ptr_fonctions = nullptr;
PARTIAL_EXPORT std::int32_t ID = 0;
PARTIAL_EXPORT std::int32_t TOUR = 0;
PARTIAL_EXPORT std::int32_t NB_TOURS = 0;
PARTIAL_EXPORT std::int32_t NB_JOUEURS_LICE = 0;
PARTIAL_EXPORT std::int32_t NB_JOUEURS = 0;
PARTIAL_EXPORT std::int32_t HAUTEUR = 0;
PARTIAL_EXPORT std::int32_t LARGEUR = 0;
PARTIAL_EXPORT void* map = nullptr;
PARTIAL_EXPORT void* PLAYERS = nullptr;
PARTIAL_EXPORT void init_ptr_fonctions(Service* table) { ptr_fonctions = table; }
PARTIAL_EXPORT void init_ia() {}
PARTIAL_EXPORT std::int32_t tour() { return 0; }
}

PARTIAL_EXPORT void parse_map() {}
PARTIAL_EXPORT void draw_map() {}
PARTIAL_EXPORT std::int32_t fuite() { return 0; }
PARTIAL_EXPORT std::int32_t bonus() { return 0; }
