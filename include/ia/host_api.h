/*
 * Public interface of the computer player library, for host authors.
 *
 * The host fills a table of services (at least IA_SERVICE_TABLE_SIZE entries),
 * loads the library, then calls, in this order:
 *   init_ptr_fonctions(table);   stores the table's address
 *   init_ia();                   reads the game's sizes, builds the mirror
 *   tour();                      once per turn; returns the turn's result
 *
 * Every entry of the table is a plain function of the platform's default
 * calling convention taking zero, one or two 32-bit ints and returning one.
 * Entries are stored as the generic ia_service type; the library casts each
 * to the shape of its slot (ia_service0/1/2) before calling it.
 *
 * Coordinates: a cell is (x, y); x runs over 0..HAUTEUR-1 (hauteur_carte),
 * y over 0..LARGEUR-1 (largeur_carte). Services taking a cell take x first.
 * The mirror is indexed map[y][x].
 */
#ifndef IA_HOST_API_H
#define IA_HOST_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one list of the services the library calls. Every other slot (5-10,
 * 18-23, 26, 32) is never called but must exist. Each line reads
 *   X(slot, NAME, name, arity, (arguments))
 * where NAME builds the slot's constant IA_SLOT_NAME, name is the service's
 * own name, arity its number of 32-bit arguments and (arguments) their names
 * in call order. Everything else (slot constants, typed wrappers, host
 * tables, recording hosts, the seat protocol) is derived from it: adding a
 * service is one line here. */
/* clang-format off */
#define IA_SERVICES(X)                                                              \
    X(0, CONTENU_CASE, contenu_case, 2, (x, y))            /* content code        */ \
    X(1, ALLER_XY, aller_xy, 2, (x, y))                    /* move own player     */ \
    X(2, DISTANCE, distance, 2, (x, y))                    /* path length         */ \
    X(3, PUISSANCE_BOMBE, puissance_bombe, 2, (x, y))      /* power of that bomb  */ \
    X(4, DELAI_BOMBE, delai_bombe, 2, (x, y))              /* rounds left         */ \
    X(11, PEUT_POSER_BOMBE, peut_poser_bombe, 0, ())       /* 0: no bomb allowed  */ \
    X(12, POSER_BOMBE, poser_bombe, 0, ())                 /* drop a bomb         */ \
    X(13, MON_ID, mon_id, 0, ())                           /* own player index    */ \
    X(14, NOMBRE_JOUEURS, nombre_joueurs, 0, ())           /* number of players   */ \
    X(15, NOMBRE_JOUEURS_LICE, nombre_joueurs_lice, 0, ()) /* players still alive */ \
    X(16, NOMBRE_TOURS, nombre_tours, 0, ())               /* round limit         */ \
    X(17, TOUR_COURANT, tour_courant, 0, ())               /* current round       */ \
    X(24, LARGEUR_CARTE, largeur_carte, 0, ())             /* extent of y         */ \
    X(25, HAUTEUR_CARTE, hauteur_carte, 0, ())             /* extent of x         */ \
    X(27, DEPLACEMENTS_RESTANTS, deplacements_restants, 0, ()) /* moves left      */ \
    X(28, POSITION_X, position_x, 1, (player))             /* that player's x     */ \
    X(29, POSITION_Y, position_y, 1, (player))             /* that player's y     */ \
    X(30, PUISSANCE_JOUEUR, puissance_joueur, 1, (player)) /* bomb power          */ \
    X(31, INFO_JOUEUR_A, info_joueur_a, 1, (player))       /* 1 alive, 0 dead     */ \
    X(33, INFO_JOUEUR_B, info_joueur_b, 1, (player))       /* bombs left          */
/* clang-format on */

/* Helpers for code derived from the list: IA_SERVICE_PARAMS(arity, args)
 * gives a parameter list "int32_t x, int32_t y" (or "void"), and
 * IA_SERVICE_FN(arity) the entry's function type ia_service0/1/2. */
/* NOLINTBEGIN(bugprone-macro-parentheses): their arguments are token lists
 * (parameter lists, enumerators), which parentheses would break. */
#define IA_PP_CAT_(a, b) a##b
#define IA_PP_CAT(a, b) IA_PP_CAT_(a, b)
#define IA_SERVICE_PARAMS_0() void
#define IA_SERVICE_PARAMS_1(a) int32_t a
#define IA_SERVICE_PARAMS_2(a, b) int32_t a, int32_t b
#define IA_SERVICE_PARAMS(arity, args) IA_PP_CAT(IA_SERVICE_PARAMS_, arity) args
#define IA_SERVICE_FN(arity) IA_PP_CAT(ia_service, arity)

#define IA_SLOT_ENUMERATOR_(slot, NAME, name, arity, args) IA_SLOT_##NAME = slot,
/* clang-format off */
enum ia_slot {
    IA_SERVICES(IA_SLOT_ENUMERATOR_)
    IA_SERVICE_TABLE_SIZE = 34 /* minimum number of entries */
};
/* clang-format on */
#undef IA_SLOT_ENUMERATOR_

/* Number of slots above that the library calls. */
#define IA_SERVICE_COUNT_ONE_(slot, NAME, name, arity, args) +1
#define IA_USED_SLOT_COUNT (0 IA_SERVICES(IA_SERVICE_COUNT_ONE_))
/* NOLINTEND(bugprone-macro-parentheses) */

typedef void (*ia_service)(void);
typedef int32_t (*ia_service0)(void);
typedef int32_t (*ia_service1)(int32_t);
typedef int32_t (*ia_service2)(int32_t, int32_t);

/* Every content code with a name, as X(NAME, value): the four the library's
 * rules name, and the ones a game host reports for fire, a bomb under a
 * player and the three bonuses. 0..NB_JOUEURS-1 are player indexes; 103 and
 * 107 have no meaning in the arena's game. */
/* clang-format off */
#define IA_CONTENT_CODES(X)          \
    X(CASE_VIDE, 100)                \
    X(CASE_MUR, 101)                 \
    X(CASE_BLOC, 102)                \
    X(CASE_BONUS_BOMBE, 104)         \
    X(CASE_BONUS_PUISSANCE, 105)     \
    X(CASE_BONUS_DEPLACEMENT, 106)   \
    X(CASE_FEU, 108)                 \
    X(CASE_BOMBE, 109)               \
    X(CASE_BOMBE_JOUEUR, 110)
/* clang-format on */

/* NOLINTNEXTLINE(bugprone-macro-parentheses): an enumerator, not an expression */
#define IA_CONTENT_CODE_ENUMERATOR_(NAME, value) NAME = value,
enum ia_content_code { IA_CONTENT_CODES(IA_CONTENT_CODE_ENUMERATOR_) };
#undef IA_CONTENT_CODE_ENUMERATOR_

/* One cell of the mirror. */
typedef struct Case {
    int32_t contenu; /* content code as the host reported it */
    int32_t boom;    /* danger level; 0 = no known danger     */
} Case;

/* One player record. */
typedef struct Joueur {
    int32_t x;
    int32_t y;
    int32_t info_a;
    int32_t reserve;
    int32_t info_b;
    int32_t puissance;
} Joueur;

/* Exported entry points (plain names). */
typedef void (*ia_init_ptr_fonctions_fn)(ia_service *table);
typedef void (*ia_init_ia_fn)(void);
typedef int32_t (*ia_tour_fn)(void);

/* Exported routines under their C++ (Itanium) names, no arguments. */
#define IA_SYMBOL_PARSE_MAP "_Z9parse_mapv"
#define IA_SYMBOL_DRAW_MAP "_Z8draw_mapv"
#define IA_SYMBOL_FUITE "_Z5fuitev"
#define IA_SYMBOL_BONUS "_Z5bonusv"
#define IA_SYMBOL_SIMUL_BOMBE "_Z11simul_bombev"

typedef void (*ia_void_routine_fn)(void);   /* parse_map, draw_map */
typedef int32_t (*ia_int_routine_fn)(void); /* fuite, bonus, simul_bombe */

/* The 18 exported names, for hosts that resolve them one by one. */
#define IA_EXPORTED_NAMES                                                                 \
    "init_ptr_fonctions", "init_ia", "tour", "ID", "TOUR", "NB_TOURS", "NB_JOUEURS_LICE", \
        "NB_JOUEURS", "HAUTEUR", "LARGEUR", "map", "PLAYERS", "ptr_fonctions",            \
        IA_SYMBOL_PARSE_MAP, IA_SYMBOL_DRAW_MAP, IA_SYMBOL_FUITE, IA_SYMBOL_BONUS,        \
        IA_SYMBOL_SIMUL_BOMBE
#define IA_EXPORTED_NAME_COUNT 18

/* Declarations for code linked with the library directly. */
#if defined(IA_BUILDING_LIBRARY) && !defined(_WIN32)
#define IA_API __attribute__((visibility("default")))
#else
#define IA_API
#endif

IA_API extern ia_service *ptr_fonctions;
IA_API extern int32_t ID;
IA_API extern int32_t TOUR;
IA_API extern int32_t NB_TOURS;
IA_API extern int32_t NB_JOUEURS_LICE;
IA_API extern int32_t NB_JOUEURS;
IA_API extern int32_t HAUTEUR;
IA_API extern int32_t LARGEUR;
IA_API extern Case **map;
IA_API extern Joueur *PLAYERS;

IA_API void init_ptr_fonctions(ia_service *table);
IA_API void init_ia(void);
IA_API int32_t tour(void);

#ifdef __cplusplus
} /* extern "C" */

IA_API void parse_map();
IA_API void draw_map();
IA_API int32_t fuite();
IA_API int32_t bonus();
IA_API int32_t simul_bombe();
#endif

#endif /* IA_HOST_API_H */
