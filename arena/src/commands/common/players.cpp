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

}  // namespace

PlayerRoster make_roster(const std::vector<SeatSpec>& specs, const std::optional<fs::path>& default_library) {
  PlayerRoster roster;
  std::vector<fs::path> identities;  // per player; empty for a bot
  std::vector<bool> named;           // per player: by the seat's NAME, not by its file
  for (const SeatSpec& spec : specs) {
    if (spec.kind == SeatSpec::Kind::kBot) {
      const std::string name = spec.name.empty() ? spec.bot : spec.name;
      std::size_t found = roster.players.size();
      for (std::size_t p = 0; p < roster.players.size(); ++p) {
        if (!roster.players[p].library && roster.players[p].name == name) found = p;
      }
      if (found == roster.players.size()) {
        roster.players.push_back(Player{name, false, {}, {}});
        identities.emplace_back();
        named.push_back(true);
      }
      roster.player_of_spec.push_back(found);
      continue;
    }
    if (spec.kind == SeatSpec::Kind::kDefaultLibrary && !default_library)
      throw SetupError("no library for the 'ai' seats");
    const fs::path file = spec.kind == SeatSpec::Kind::kLibrary ? spec.library : *default_library;
    const fs::path id = identity(file);
    std::size_t found = roster.players.size();
    for (std::size_t p = roster.players.size(); p-- > 0;) {
      if (!roster.players[p].library) continue;
      if (spec.name.empty() ? identities[p] == id : roster.players[p].name == spec.name) found = p;
    }
    if (found < roster.players.size() && identities[found] != id) {
      throw SetupError("the name '" + spec.name + "' is given to two library files");
    }
    if (found == roster.players.size()) {
      roster.players.push_back(Player{spec.name, true, file, platform::file_sha256(file)});
      identities.push_back(id);
      named.push_back(!spec.name.empty());
    }
    roster.player_of_spec.push_back(found);
  }

  // Unnamed libraries: "ai:" and as much of the path as sets them apart.
  std::vector<bool> unnamed;
  for (std::size_t p = 0; p < roster.players.size(); ++p) unnamed.push_back(!named[p]);
  for (std::size_t p = 0; p < roster.players.size(); ++p) {
    Player& player = roster.players[p];
    if (!unnamed[p]) continue;
    for (std::size_t depth = 1;; ++depth) {
      const std::string name = "ai:" + tail(identities[p], depth);
      bool clash = false;
      for (std::size_t q = 0; q < roster.players.size(); ++q) {
        if (q != p && unnamed[q] && tail(identities[q], depth) == tail(identities[p], depth)) {
          clash = true;
        }
      }
      if (!clash || tail(identities[p], depth) == tail(identities[p], depth + 1)) {
        player.name = name;
        break;
      }
    }
  }
  std::map<std::string, std::size_t> seen;
  for (std::size_t p = 0; p < roster.players.size(); ++p) {
    const auto [at, fresh] = seen.emplace(roster.players[p].name, p);
    if (!fresh) throw SetupError("two players are named '" + roster.players[p].name + "'");
  }
  return roster;
}

}  // namespace arena::app
