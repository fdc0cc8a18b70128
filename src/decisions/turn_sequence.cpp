// One turn: refresh, escape, refresh, attack, escape again (the attack's
// marks now count as danger), and the bonus pickup, whose result the host
// receives.
#include "board/board_refresh.h"
#include "decisions/moves.h"
#include "host/exception_barrier.h"
#include "host/host_services.h"
#include "host/trace.h"
#include "host/world_state.h"

extern "C" int32_t tour(void) {
  return ia::behind_barrier<int32_t>(0, [] {
    if (!ia::ready_to_play()) return 0;
    NB_JOUEURS_LICE = ia::host::nombre_joueurs_lice();
    TOUR = ia::host::tour_courant();
    ia::refresh_board();
    ia::trace::line("\n###############################################");
    ia::trace::print("ID=%d\n", ID);
    ia::escape_move();
    ia::refresh_board();
    ia::plan_attack();
    ia::escape_move();
    return ia::bonus_pickup();
  });
}
