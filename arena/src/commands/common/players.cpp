#include "commands/common/players.h"

#include <map>
#include <system_error>

#include "hosting/file_sha256.h"
#include "rules/errors.h"

namespace arena::app {
namespace {

namespace fs = std::filesystem;

// The file's own identity: its canonical path.
fs::path identity(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) throw SetupError("cannot load library '" + file.string() + "': no such file");
  const fs::path canonical = fs::canonical(file, error);
  return error ? fs::absolute(file) : canonical;
}

// The last `depth` parts of a path, joined with '/'.
std::string tail(const fs::path& path, std::size_t depth) {
  std::vector<std::string> parts;
  for (const fs::path& part : path) {
    if (!part.empty() && part != path.root_path() && part != "/") parts.push_back(part.string());
  }
  const std::size_t from = parts.size() > depth ? parts.size() - depth : 0;
  std::string text;
  for (std::size_t i = from; i < parts.size(); ++i) text += (text.empty() ? "" : "/") + parts[i];
  return text;
}

// Gathers the players as the seats name them: one per bot name, one per
// library file (or per NAME given to a library seat).
class RosterBuilder {
 public:
  explicit RosterBuilder(const std::optional<fs::path>& default_library) : default_library_(default_library) {}

  void add(const SeatChoice& choice) {
    roster_.player_of_choice.push_back(choice.kind == SeatChoice::Kind::kBot ? bot_player(choice)
                                                                             : library_player(choice));
  }

  PlayerRoster finish() {
    name_unnamed_libraries();
    std::map<std::string, std::size_t> seen;
    for (std::size_t p = 0; p < players().size(); ++p) {
      const auto [at, fresh] = seen.emplace(players()[p].name, p);
      if (!fresh) throw SetupError("two players are named '" + players()[p].name + "'");
    }
    return std::move(roster_);
  }

 private:
  std::vector<Player>& players() { return roster_.players; }

  std::size_t bot_player(const SeatChoice& choice) {
    const std::string name = choice.name.empty() ? choice.bot : choice.name;
    for (std::size_t p = 0; p < players().size(); ++p) {
      if (!players()[p].library && players()[p].name == name) return p;
    }
    players().push_back(Player{name, false, {}, {}});
    identities_.emplace_back();
    named_.push_back(true);
    return players().size() - 1;
  }

  std::size_t library_player(const SeatChoice& choice) {
    if (choice.kind == SeatChoice::Kind::kDefaultLibrary && !default_library_)
      throw SetupError("no library for the 'ai' seats");
    const fs::path file = choice.kind == SeatChoice::Kind::kLibrary ? choice.library : *default_library_;
    const fs::path id = identity(file);
    for (std::size_t p = 0; p < players().size(); ++p) {
      if (!players()[p].library) continue;
      if (choice.name.empty() ? identities_[p] == id : players()[p].name == choice.name) {
        if (identities_[p] != id) throw SetupError("the name '" + choice.name + "' is given to two library files");
        return p;
      }
    }
    players().push_back(Player{choice.name, true, file, platform::file_sha256(file)});
    identities_.push_back(id);
    named_.push_back(!choice.name.empty());
    return players().size() - 1;
  }

  // Another unnamed library whose path ends like `p`'s over `depth` parts.
  bool clashes(std::size_t p, std::size_t depth) const {
    for (std::size_t q = 0; q < identities_.size(); ++q) {
      if (q != p && !named_[q] && tail(identities_[q], depth) == tail(identities_[p], depth)) return true;
    }
    return false;
  }

  // Unnamed libraries: "ai:" and as much of the path as sets them apart.
  void name_unnamed_libraries() {
    for (std::size_t p = 0; p < players().size(); ++p) {
      if (named_[p]) continue;
      std::size_t depth = 1;
      while (clashes(p, depth) && tail(identities_[p], depth) != tail(identities_[p], depth + 1)) ++depth;
      players()[p].name = "ai:" + tail(identities_[p], depth);
    }
  }

  const std::optional<fs::path>& default_library_;
  PlayerRoster roster_;
  std::vector<fs::path> identities_;  // per player; empty for a bot
  std::vector<bool> named_;           // per player: by the seat's NAME, not by its file
};

}  // namespace

PlayerRoster make_roster(const std::vector<SeatChoice>& choices, const std::optional<fs::path>& default_library) {
  RosterBuilder builder(default_library);
  for (const SeatChoice& choice : choices) builder.add(choice);
  return builder.finish();
}

}  // namespace arena::app
