// `arena` without a subcommand: one match between player libraries and
// built-in bots, shown while it runs, then the standings.
#pragma once

namespace arena::app {

// argv[0] is the program. Exit status 0 after a match, 2 with a one-line
// "arena: error: ..." for a bad command line or a seat that cannot be set
// up, 1 for an internal error.
int match_main(int argc, char** argv);

}  // namespace arena::app
