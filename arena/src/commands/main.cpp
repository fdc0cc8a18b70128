// arena: plays one match (no subcommand), `arena tournament`, `arena compare`
// or `arena replay`; each command parses the rest of the command line itself.
#include <string_view>

#include "commands/compare/compare.h"
#include "commands/match/match_command.h"
#include "commands/replay/replay_command.h"
#include "commands/tournament/tournament.h"

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "tournament") return arena::app::tournament_main(argc - 1, argv + 1);
  if (command == "compare") return arena::app::compare_main(argc - 1, argv + 1);
  if (command == "replay") return arena::replay::replay_main(argc - 1, argv + 1);
  return arena::app::match_main(argc, argv);
}
