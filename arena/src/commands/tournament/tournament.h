// `arena tournament`: many seeded matches between the same seats, played on
// several threads, and a results table per kind of seat.
#pragma once

namespace arena::app {

// argv[0] is "tournament". Exit status 0 after the tournament, 2 with a
// one-line "arena: error: ..." for bad input or a seat that cannot be set
// up, 1 for an internal error.
int tournament_main(int argc, char** argv);

}  // namespace arena::app
