// arena: plays one match (no subcommand), `arena tournament`, `arena
// replay` or `arena bench`; each command parses the rest of the command line
// itself.
#include <cstdio>
#include <string_view>

#include "commands/bench/bench_command.h"
#include "commands/distributed/launcher.h"
#ifdef ARENA_WITH_MPI
#include "commands/distributed/mpi_main.h"
#endif
#include "commands/match/match_command.h"
#include "commands/replay/replay_command.h"
#include "commands/tournament/tournament.h"

int main(int argc, char** argv) {
  if (const auto launcher = arena::distributed::mpi_launcher_variable()) {
#ifdef ARENA_WITH_MPI
    return arena::distributed::mpi_main(argc, argv);
#else
    // Each rank would play the whole run by itself.
    std::fprintf(stderr, "arena: error: started by an MPI launcher (%s is set), but this arena was built without MPI\n",
                 launcher->c_str());
    return 2;
#endif
  }
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "tournament") return arena::app::tournament_main(argc - 1, argv + 1);
  if (command == "replay") return arena::replay::replay_main(argc - 1, argv + 1);
  if (command == "bench") return arena::app::bench_main(argc - 1, argv + 1);
  return arena::app::match_main(argc, argv);
}
