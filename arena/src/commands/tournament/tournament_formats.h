// The tournament's results table as CSV and as JSON, with the same rows and
// columns as the text table, and its statistics.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "commands/tournament/tournament_statistics.h"
#include "commands/tournament/tournament_table.h"

namespace arena::app {

// A header line, then a line per player (with its rating's mu, sigma and
// mu - 3 sigma, empty without one); then, after an empty line, a header
// line and a line per pair. Fields with a comma or a quote are quoted.
std::string table_csv(const TournamentTable& table, const TournamentStatistics& statistics = {});
// {"matches":N,"kinds":[{"player":...,"matches":...,"rating_mu":...},...],"pairs":[...],"grouped":bool}
// (and "ratings_note" when a free-for-all has no rating)
nlohmann::ordered_json table_json_value(const TournamentTable& table, const TournamentStatistics& statistics = {});
std::string table_json(const TournamentTable& table, const TournamentStatistics& statistics = {});

}  // namespace arena::app
