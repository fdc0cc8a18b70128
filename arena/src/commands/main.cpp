// arena: plays one match (the default, or `arena match`), `arena tournament`,
// `arena compare`, `arena replay` or `arena bench`; each command parses the
// rest of the command line itself.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "commands/bench/bench_command.h"
#include "commands/common/command_runner.h"
#include "commands/compare/compare.h"
#include "commands/distributed/launcher.h"
#ifdef ARENA_WITH_MPI
#include "commands/distributed/mpi_main.h"
#endif
#include "commands/match/match_command.h"
#include "commands/replay/replay_command.h"
#include "commands/tournament/tournament.h"

#ifndef ARENA_VERSION
// Builds that do not define ARENA_VERSION report "unknown" in the usage text and for --version.
// The macro is joined to neighbouring string literals, so it must itself be a string literal.
#define ARENA_VERSION "unknown"
#endif

namespace {

struct Command {
  std::string_view name;
  std::string_view summary;
  // Each command's run gets the arguments after the subcommand word and returns the process exit
  // status; help and main return it unchanged.
  int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

// One line per subcommand in `arena --help`; a new command adds one here.
constexpr std::array kCommands = {
    Command{"match", "play one match, shown live on a terminal (the default command)", arena::app::match_main},
    Command{"tournament", "play many seeded matches on several threads and print a results table",
            arena::app::tournament_main},
    Command{"compare", "tell whether player B is stronger than player A (Elo difference, optional SPRT)",
            arena::app::compare_main},
    Command{"replay", "make a replay page (one HTML file) from a match log",
            [](int argc, char** argv) { return arena::replay::replay_main(argc, argv); }},
    Command{"bench", "play fixed seeded bot matches and print the signature of their logs", arena::app::bench_main},
};

// A linear search over kCommands. An empty or unknown name gives nullptr, which main takes to mean
// a match.
const Command* find_command(std::string_view name) {
  for (const Command& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::string usage() {
  std::string text = "arena " ARENA_VERSION
                     ": plays the grid bomb game between player libraries, built-in bots and you.\n\n"
                     "Usage: arena [COMMAND] [OPTIONS]\n"
                     "       arena help COMMAND     the options of a command\n"
                     "       arena --version\n\n"
                     "Commands:\n";
  for (const Command& c : kCommands) {
    // Pads each name to twelve characters so the summaries line up: "match" gets seven spaces
    // after it.
    text += "  " + std::string(c.name) + std::string(12 - c.name.size(), ' ') + std::string(c.summary) + "\n";
  }
  text +=
      "\nWith no command, or options first, arena plays a match: `arena -s human,greedy` plays you\n"
      "against the greedy bot. `arena help match` lists the match's options.\n";
  return text;
}

int help(std::string_view name, char* program) {
  const Command* command = find_command(name);
  if (command == nullptr) {
    arena::app::print(stderr, "arena: error: help " + std::string(name) + ": no such command (try arena --help)\n");
    return 2;
  }
  // A writable copy, because run takes char**. The command then parses this as if the user had
  // typed `arena --help`.
  char help_flag[] = "--help";
  char* argv[] = {program, help_flag, nullptr};
  return command->run(2, argv);
}

}  // namespace

int main(int argc, char** argv) {
  // This check runs before any option is looked at, so under an MPI launcher even --help goes to
  // mpi_main. A build without MPI refuses with status 2.
  if (const auto launcher = arena::distributed::mpi_launcher_variable()) {
#ifdef ARENA_WITH_MPI
    return arena::distributed::mpi_main(argc, argv);
#else
    // Each rank would play the whole run by itself.
    arena::app::print(stderr, "arena: error: started by an MPI launcher (" + *launcher +
                                  " is set), but this arena was built without MPI\n");
    return 2;
#endif
  }
  // With no arguments the empty name matches no command, so control falls through to match_main.
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    arena::app::print(stdout, usage());
    return 0;
  }
  if (first == "--version") {
    arena::app::print(stdout, "arena " ARENA_VERSION "\n");
    return 0;
  }
  if (first == "help") {
    // A bare `arena help` prints the general usage and succeeds.
    if (argc < 3) {
      arena::app::print(stdout, usage());
      return 0;
    }
    return help(argv[2], argv[0]);
  }
  if (const Command* command = find_command(first)) {
    // The command's own parser sees "arena" in place of its name.
    argv[1] = argv[0];
    return command->run(argc - 1, argv + 1);
  }
  // Options first, or a first word that is not a command, reach the match parser with the full
  // argv.
  return arena::app::match_main(argc, argv);
}
