// The host's two set-up calls. tour() lives with the turn sequence.
#include "host/exception_barrier.h"
#include "host/host_services.h"
#include "host/random_source.h"
#include "host/world_state.h"
#include "ia/host_api.h"

extern "C" void init_ptr_fonctions(ia_service* table) { ptr_fonctions = table; }

extern "C" void init_ia(void) {
  ia::behind_barrier([] {
    // Without a table there is nobody to ask for the game's sizes.
    if (!ia::host::table_bound()) return;
    ia::build_world();
    ia::seed_random_from_clock();
  });
}
