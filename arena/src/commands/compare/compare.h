// `arena compare A B`: whether B is stronger than A.
#pragma once

namespace arena::app {

// argv[0] is the subcommand's own name ("compare").
int compare_main(int argc, char** argv);

}  // namespace arena::app
