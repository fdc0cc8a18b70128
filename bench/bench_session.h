// What the benchmark and the instruction-count driver share: the player
// bound to the bench host on a board of a given side, the routines that
// can be measured, and the floor script of each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "host_script.h"

namespace ia_bench {

enum class Routine { kTour, kParseMap, kDrawMap, kFuite, kBonus, kSimulBombe };

inline constexpr Routine kRoutines[] = {Routine::kTour,  Routine::kParseMap, Routine::kDrawMap,
                                        Routine::kFuite, Routine::kBonus,    Routine::kSimulBombe};

std::string_view routine_name(Routine routine);
// Parses a name of routine_name(); false when it names none.
bool routine_from_name(std::string_view name, Routine& routine);

// Calls the library's exported routine.
void call_routine(Routine routine);

// The trace's destination during measurements: /dev/null.
std::FILE* null_trace();

// Binds the library to the bench host on a board of `side` (building the
// world only when the side changes), brings the mirror to the state that
// `routine` expects (a fresh refresh), calls it once to warm up, and
// returns its floor script, recorded once per side and routine. The trace
// goes to null_trace() from then on.
const HostScript& prepare(std::int32_t side, Routine routine);

// One measured call of the library's routine, as prepare() left it set up.
inline void run_library(Routine routine) {
  restart_random();
  call_routine(routine);
}

// One measured call of the floor, through the bench host's table, which
// prepare() left in ptr_fonctions.
inline void run_floor(const HostScript& script) { script.replay(null_trace()); }

}  // namespace ia_bench
