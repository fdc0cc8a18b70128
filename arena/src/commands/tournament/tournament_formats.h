// The tournament's results table as CSV and as JSON, with the same rows and
// columns as the text table.
#pragma once

#include <string>

#include "commands/tournament/tournament_table.h"

namespace arena::app {

// A header line, then a line per kind; fields with a comma or a quote are
// quoted.
std::string table_csv(const TournamentTable& table);
// {"matches":N,"kinds":[{"player":...,"matches":...},...]}
std::string table_json(const TournamentTable& table);

}  // namespace arena::app
