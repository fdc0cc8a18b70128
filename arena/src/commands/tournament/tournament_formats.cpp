/*
 * Turns the tournament table and its statistics into CSV text and into a JSON value. Each kind's
 * row is joined with the rating whose player equals the kind's label, found by a linear search.
 * Pair rows follow the kind rows. Infinite Elo figures come out as "+inf" or "-inf". A missing
 * rating or Elo is left empty in the CSV and null in the JSON. table_json_value is also what the
 * results file's summary holds under "table".
 */
#include "commands/tournament/tournament_formats.h"
#include "rules/printable.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace arena::app {
namespace {

std::string csv_field(const std::string& text) {
  // Quotes only when needed: a field with a comma, quote or line break is wrapped in quotes with
  // each quote doubled, so a,"b becomes "a,""b".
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
  // Always six decimals: 0.5 prints as 0.500000.
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  return buffer;
}

// A JSON number, or "+inf" / "-inf" as text for an infinite Elo value (JSON
// has no infinity).
nlohmann::ordered_json elo_value(double value) {
  // Finite values stay JSON numbers; only an infinite one becomes text.
  if (std::isfinite(value)) return value;
  return value > 0 ? "+inf" : "-inf";
}

// Returns nullptr when no rating carries this player's name; the row's rating fields are then
// empty.
const PlayerRating* rating_of(const TournamentStatistics& statistics, const std::string& player) {
  for (const PlayerRating& r : statistics.ratings) {
    if (r.player == player) return &r;
  }
  return nullptr;
}

// The columns follow table_csv's header. A missing rating empties its three fields but keeps their
// commas, so every row has 16 fields.
std::string kind_csv_row(const KindResults& k, const PlayerRating* r) {
  return csv_field(printable(k.label)) + "," + std::to_string(k.matches) + "," + std::to_string(k.seats) + "," +
         std::to_string(k.wins) + "," + std::to_string(k.draws) + "," + std::to_string(k.losses) + "," +
         number(k.mean_rounds_survived()) + "," + std::to_string(k.suicides) + "," + std::to_string(k.kills) + "," +
         std::to_string(k.forfeits) + "," + std::to_string(k.timed_turns) + "," + number(k.mean_turn_ms()) + "," +
         number(k.turn_ms_max) + "," + (r ? number(r->rating.mu) : "") + "," + (r ? number(r->rating.sigma) : "") +
         "," + (r ? number(r->rating.conservative()) : "") + "\n";
}

// An Elo figure, infinite when one side never scored.
std::string elo_text(double v) { return std::isfinite(v) ? number(v) : std::string(v > 0 ? "+inf" : "-inf"); }

// The groups field is filled only for grouped statistics and stays empty otherwise, keeping 11
// fields per row.
std::string pair_csv_row(const PairStatistics& p, bool grouped) {
  return csv_field(printable(p.player)) + "," + csv_field(printable(p.opponent)) + "," +
         std::to_string(p.counts.games()) + "," + std::to_string(p.counts.wins) + "," + std::to_string(p.counts.draws) +
         "," + std::to_string(p.counts.losses) + "," + number(p.counts.score()) + "," +
         (grouped ? std::to_string(p.groups) : "") + "," + (p.elo ? elo_text(p.elo->elo) : "") + "," +
         (p.elo ? elo_text(p.elo->error_95) : "") + "," + number(p.los) + "\n";
}

}  // namespace

std::string table_csv(const TournamentTable& table, const TournamentStatistics& statistics) {
  std::string out =
      "player,matches,seats,wins,draws,losses,mean_rounds_survived,suicides,kills,forfeits,timed_turns,mean_turn_ms,"
      "max_turn_ms,rating_mu,rating_sigma,rating_conservative\n";
  for (const KindResults& k : table.kinds()) out += kind_csv_row(k, rating_of(statistics, k.label));
  // The pair section, with its own header after a blank line, is left out when there are no pairs.
  if (!statistics.pairs.empty()) {
    out += "\nplayer,opponent,games,wins,draws,losses,score,groups,elo,elo_error_95,los\n";
    for (const PairStatistics& p : statistics.pairs) out += pair_csv_row(p, statistics.grouped);
  }
  return out;
}

nlohmann::ordered_json table_json_value(const TournamentTable& table, const TournamentStatistics& statistics) {
  nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
  for (const KindResults& k : table.kinds()) {
    nlohmann::ordered_json row = {{"player", k.label},
                                  {"matches", k.matches},
                                  {"seats", k.seats},
                                  {"wins", k.wins},
                                  {"draws", k.draws},
                                  {"losses", k.losses},
                                  {"mean_rounds_survived", k.mean_rounds_survived()},
                                  {"suicides", k.suicides},
                                  {"kills", k.kills},
                                  {"forfeits", k.forfeits},
                                  {"timed_turns", k.timed_turns},
                                  {"mean_turn_ms", k.mean_turn_ms()},
                                  {"max_turn_ms", k.turn_ms_max}};
    const PlayerRating* r = rating_of(statistics, k.label);
    // Null rating fields keep the same keys on every row.
    row["rating_mu"] = r ? nlohmann::ordered_json(r->rating.mu) : nlohmann::ordered_json();
    row["rating_sigma"] = r ? nlohmann::ordered_json(r->rating.sigma) : nlohmann::ordered_json();
    row["rating_conservative"] = r ? nlohmann::ordered_json(r->rating.conservative()) : nlohmann::ordered_json();
    kinds.push_back(row);
  }
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  for (const PairStatistics& p : statistics.pairs) {
    nlohmann::ordered_json pair = {{"player", p.player},       {"opponent", p.opponent},  {"games", p.counts.games()},
                                   {"wins", p.counts.wins},    {"draws", p.counts.draws}, {"losses", p.counts.losses},
                                   {"score", p.counts.score()}};
    // Unlike the CSV, which keeps an empty column, the JSON leaves "groups" out when statistics
    // are not grouped.
    if (statistics.grouped) pair["groups"] = p.groups;
    pair["elo"] = p.elo ? elo_value(p.elo->elo) : nlohmann::ordered_json();
    pair["elo_error_95"] = p.elo ? elo_value(p.elo->error_95) : nlohmann::ordered_json();
    pair["los"] = p.los;
    pairs.push_back(pair);
  }
  nlohmann::ordered_json document = {
      {"matches", table.matches()}, {"kinds", kinds}, {"pairs", pairs}, {"grouped", statistics.grouped}};
  // The note is added only when the statistics carry one.
  if (!statistics.ratings_note.empty()) document["ratings_note"] = statistics.ratings_note;
  return document;
}

std::string table_json(const TournamentTable& table, const TournamentStatistics& statistics) {
  // Indented by two spaces and ended with a newline, as a file's text.
  return table_json_value(table, statistics).dump(2) + "\n";
}

}  // namespace arena::app
