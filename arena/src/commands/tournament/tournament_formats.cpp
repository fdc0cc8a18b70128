#include "commands/tournament/tournament_formats.h"
#include "rules/printable.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace arena::app {
namespace {

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string number(double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return buffer;
}

}  // namespace

std::string table_csv(const TournamentTable& table) {
  std::string out =
      "player,matches,wins,draws,losses,mean_rounds_survived,suicides,kills,forfeits,timed_turns,mean_turn_ms,"
      "max_turn_ms\n";
  for (const KindResults& k : table.kinds()) {
    out += csv_field(printable(k.label)) + "," + std::to_string(k.matches) + "," + std::to_string(k.wins) + "," +
           std::to_string(k.draws) + "," + std::to_string(k.losses) + "," + number(k.mean_rounds_survived()) + "," +
           std::to_string(k.suicides) + "," + std::to_string(k.kills) + "," + std::to_string(k.forfeits) + "," +
           std::to_string(k.timed_turns) + "," + number(k.mean_turn_ms()) + "," + number(k.turn_ms_max) + "\n";
  }
  return out;
}

std::string table_json(const TournamentTable& table) {
  nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
  for (const KindResults& k : table.kinds()) {
    kinds.push_back({{"player", k.label},
                     {"matches", k.matches},
                     {"wins", k.wins},
                     {"draws", k.draws},
                     {"losses", k.losses},
                     {"mean_rounds_survived", k.mean_rounds_survived()},
                     {"suicides", k.suicides},
                     {"kills", k.kills},
                     {"forfeits", k.forfeits},
                     {"timed_turns", k.timed_turns},
                     {"mean_turn_ms", k.mean_turn_ms()},
                     {"max_turn_ms", k.turn_ms_max}});
  }
  const nlohmann::ordered_json document = {{"matches", table.matches()}, {"kinds", kinds}};
  return document.dump(2) + "\n";
}

}  // namespace arena::app
