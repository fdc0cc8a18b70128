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

/* The slots of the service table that the library calls. Every other slot
 * (5-10, 18-23, 26, 32) is never called but must exist. */
enum ia_slot {
    IA_SLOT_CONTENU_CASE = 0,           /* (x, y) -> content code        */
    IA_SLOT_ALLER_XY = 1,               /* (x, y) -> move own player     */
    IA_SLOT_DISTANCE = 2,               /* (x, y) -> path length         */
    IA_SLOT_PUISSANCE_BOMBE = 3,        /* (x, y) -> power of that bomb  */
    IA_SLOT_DELAI_BOMBE = 4,            /* (x, y) -> rounds left         */
    IA_SLOT_PEUT_POSER_BOMBE = 11,      /* () -> 0 when no bomb allowed  */
    IA_SLOT_POSER_BOMBE = 12,           /* () -> drop a bomb             */
    IA_SLOT_MON_ID = 13,                /* () -> own player index        */
    IA_SLOT_NOMBRE_JOUEURS = 14,        /* () -> number of players       */
    IA_SLOT_NOMBRE_JOUEURS_LICE = 15,   /* () -> players still alive     */
    IA_SLOT_NOMBRE_TOURS = 16,          /* () -> round limit             */
    IA_SLOT_TOUR_COURANT = 17,          /* () -> current round           */
    IA_SLOT_LARGEUR_CARTE = 24,         /* () -> extent of y             */
    IA_SLOT_HAUTEUR_CARTE = 25,         /* () -> extent of x             */
    IA_SLOT_DEPLACEMENTS_RESTANTS = 27, /* () -> moves left this turn    */
    IA_SLOT_POSITION_X = 28,            /* (player) -> x                 */
    IA_SLOT_POSITION_Y = 29,            /* (player) -> y                 */
    IA_SLOT_PUISSANCE_JOUEUR = 30,      /* (player) -> bomb power        */
    IA_SLOT_INFO_JOUEUR_A = 31,         /* (player) -> 1 alive, 0 dead   */
    IA_SLOT_INFO_JOUEUR_B = 33,         /* (player) -> bombs left        */
    IA_SERVICE_TABLE_SIZE = 34          /* minimum number of entries     */
};

/* Number of slots above that the library calls. */
#define IA_USED_SLOT_COUNT 20

typedef void (*ia_service)(void);
typedef int32_t (*ia_service0)(void);
typedef int32_t (*ia_service1)(int32_t);
typedef int32_t (*ia_service2)(int32_t, int32_t);

/* Content codes with a name; 0..NB_JOUEURS-1 are player indexes. */
enum ia_content_code {
    CASE_VIDE = 100,
    CASE_MUR = 101,
    CASE_BLOC = 102,
    CASE_BOMBE = 109
};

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

typedef void (*ia_void_routine_fn)(void);    /* parse_map, draw_map */
typedef int32_t (*ia_int_routine_fn)(void);  /* fuite, bonus, simul_bombe */

/* The 18 exported names, for hosts that resolve them one by one. */
#define IA_EXPORTED_NAMES                                                   \
    "init_ptr_fonctions", "init_ia", "tour", "ID", "TOUR", "NB_TOURS",      \
        "NB_JOUEURS_LICE", "NB_JOUEURS", "HAUTEUR", "LARGEUR", "map",       \
        "PLAYERS", "ptr_fonctions", IA_SYMBOL_PARSE_MAP, IA_SYMBOL_DRAW_MAP, \
        IA_SYMBOL_FUITE, IA_SYMBOL_BONUS, IA_SYMBOL_SIMUL_BOMBE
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
