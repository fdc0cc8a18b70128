// Who plays: the distinct players behind a command's seats. A player is a
// bot, a library file (the same file through two paths is one player), or a
// NAME of ai:NAME=PATH (two names for one file make two players); its name is
// the row of the tables and the "player" of the records.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/common/game_options.h"

namespace arena::app {

struct Player {
  std::string name;  // "greedy", "ai:libia.so", "ai:v1/libia.so", or the NAME of ai:NAME=PATH
  bool library = false;
  std::filesystem::path path;  // a library's file, as given
  std::string sha256;          // a library's file's SHA-256 (hex)
};

struct PlayerRoster {
  std::vector<Player> players;                // in order of first seat
  std::vector<std::size_t> player_of_choice;  // per seat choice, its player
};

// Names: a bot by its name; a library of ai:NAME=PATH by NAME; another by
// "ai:" and its file name, or, when another library file of the run has the
// same file name, as many of its folders as set them apart ("ai:v1/libia.so"
// and "ai:v2/libia.so"): two different files are never one player. Throws
// SetupError for a library file that is missing ("cannot load library ...:
// no such file") or unreadable, one NAME for two files, or one name for two
// players (a NAME that is a bot's).
PlayerRoster make_roster(const std::vector<SeatChoice>& choices,
                         const std::optional<std::filesystem::path>& default_library);

}  // namespace arena::app
