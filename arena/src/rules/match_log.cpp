/*
 * Writes the match as JSON lines through the observer hooks. on_start writes a header record with
 * the configuration and seats, then a round-0 snapshot. on_round writes one snapshot per round
 * with that round's events. on_end writes a final record built from the Standings. Every write is
 * followed by a flush, so a reader following the stream sees each record as soon as its round is
 * resolved.
 */
#include "rules/match_log.h"

#include <nlohmann/json.hpp>

#include "rules/printable.h"

namespace arena {
namespace {

using nlohmann::json;

// Maps the three bonus codes to short names. Any other code, including the empty cell a block may
// reveal, gives nullptr.
const char* bonus_name(int code_value) {
  switch (code_value) {
    case CASE_BONUS_BOMBE:
      return "bomb";
    case CASE_BONUS_PUISSANCE:
      return "power";
    case CASE_BONUS_DEPLACEMENT:
      return "move";
    default:
      return nullptr;
  }
}

// A cell as its [x, y] pair, matching the game's x-down, y-across numbering.
json cell_json(const Game& g, int cell) { return json::array({g.x_of(cell), g.y_of(cell)}); }

// One JSON object per event. The meaning of e.value and e.other depends on the kind, as listed in
// EventKind.
json event_json(const Match& match, const Event& e) {
  const Game& g = match.game();
  const int x = g.x_of(e.cell);
  const int y = g.y_of(e.cell);
  switch (e.kind) {
    case EventKind::kMove:
      return {{"type", "move"},
              {"player", e.player},
              {"from", cell_json(g, e.other)},
              {"to", cell_json(g, e.cell)},
              {"steps", e.value}};
    case EventKind::kDrop:
      return {{"type", "drop"}, {"player", e.player}, {"x", x}, {"y", y}, {"power", e.value}};
    case EventKind::kExplosion:
      return {{"type", "explosion"}, {"owner", e.player},      {"x", x}, {"y", y},
              {"power", e.value},    {"chained", e.other == 1}};
    case EventKind::kBonusTaken:
      return {{"type", "bonus_taken"}, {"player", e.player},          {"x", x}, {"y", y},
              {"code", e.value},       {"bonus", bonus_name(e.value)}};
    case EventKind::kBlockDestroyed: {
      // Only here is a missing name turned into JSON null, since a destroyed block may reveal
      // nothing.
      const char* revealed = bonus_name(e.value);
      return {{"type", "block_destroyed"},
              {"by", e.player},
              {"x", x},
              {"y", y},
              {"revealed", revealed == nullptr ? json(nullptr) : json(revealed)},
              {"revealed_code", e.value}};
    }
    case EventKind::kBonusDestroyed:
      return {{"type", "bonus_destroyed"},   {"by", e.player}, {"x", x}, {"y", y}, {"code", e.value},
              {"bonus", bonus_name(e.value)}};
    case EventKind::kDeath:
      // The death's killer is the bomb's owner, so a player killed by its own bomb has killer
      // equal to itself and is flagged as a suicide.
      return {{"type", "death"}, {"player", e.player}, {"x", x},
              {"y", y},          {"killer", e.other},  {"suicide", e.other == e.player}};
    case EventKind::kForfeit: {
      // The reason is read from the seat when the event is logged, and is an empty string when the
      // seat gives none.
      const auto& reason = match.seat(e.player).forfeit_reason();
      return {{"type", "forfeit"}, {"player", e.player}, {"x", x}, {"y", y}, {"reason", reason ? *reason : ""}};
    }
  }
  // Reached only for a kind value outside the enum.
  return {{"type", "unknown"}};
}

// With with_events false this is the snapshot taken before round 1: round 0, no events, zero moves
// used and a null turn time.
json state_json(const Match& match, bool with_events) {
  const Game& g = match.game();
  json cells = json::array();
  for (int x = 0; x < g.height(); ++x) {
    json row = json::array();
    // Rows follow x, and each entry is the content code the players get from contenu_case.
    for (int y = 0; y < g.width(); ++y) row.push_back(g.content_code(x, y));
    cells.push_back(std::move(row));
  }
  json players = json::array();
  for (int p = 0; p < g.player_count(); ++p) {
    const PlayerState& s = g.player(p);
    // last_turn_ns is -1 when the player did not play or was not timed, and that becomes null
    // below.
    const long long ns = with_events ? match.last_turn_ns(p) : -1;
    players.push_back({{"index", p},
                       {"x", g.x_of(s.cell)},
                       {"y", g.y_of(s.cell)},
                       {"alive", s.alive},
                       {"power", s.power},
                       {"bombs_left", s.bombs_left},
                       {"bomb_capacity", s.bomb_capacity},
                       {"moves_per_turn", s.moves_per_turn},
                       {"moves_used", with_events ? s.turn_moves : 0},
                       {"turn_ms", ns >= 0 ? json(static_cast<double>(ns) / 1e6) : json(nullptr)}});
  }
  json bombs = json::array();
  for (const Bomb& b : g.bombs()) {
    bombs.push_back(
        {{"x", g.x_of(b.cell)}, {"y", g.y_of(b.cell)}, {"fuse", b.fuse}, {"power", b.power}, {"owner", b.owner}});
  }
  json events = json::array();
  if (with_events) {
    for (const Event& e : g.events()) events.push_back(event_json(match, e));
  }
  return {{"type", "round"},           {"round", with_events ? g.round() : 0},
          {"cells", std::move(cells)}, {"players", std::move(players)},
          {"bombs", std::move(bombs)}, {"events", std::move(events)}};
}

}  // namespace

void JsonLinesLog::on_start(const Match& match) {
  const Game& g = match.game();
  const GameConfig& c = g.config();
  json seats = json::array();
  for (int p = 0; p < match.seat_count(); ++p) {
    seats.push_back({{"index", p}, {"label", printable(match.seat(p).label())}, {"kind", match.seat(p).kind()}});
  }
  // Format 1 also records the fuse constant, which GameConfig does not carry.
  const json header = {{"type", "header"},
                       {"format", 1},
                       {"height", c.height},
                       {"width", c.width},
                       {"players", c.players},
                       {"round_limit", c.round_limit},
                       {"moves_per_turn", c.moves_per_turn},
                       {"block_percent", c.block_percent},
                       {"bonus_percent", c.bonus_percent},
                       {"bomb_fuse", kBombFuse},
                       {"seed", c.seed},
                       {"seats", std::move(seats)}};
  // The header and the initial snapshot go out as two separate lines.
  out_ << header.dump() << '\n' << state_json(match, false).dump() << '\n';
  out_.flush();
}

void JsonLinesLog::on_round(const Match& match) {
  out_ << state_json(match, true).dump() << '\n';
  out_.flush();
}

// Optional numbers become null rather than sentinel values: death_round while alive, killer when
// negative, and timings that were never measured.
void JsonLinesLog::on_end(const Match&, const Standings& s) {
  json seats = json::array();
  for (const SeatStanding& x : s.seats) {
    seats.push_back({{"index", x.index},
                     {"label", x.label},
                     {"alive", x.alive},
                     {"rounds_survived", x.rounds_survived},
                     {"turns", x.turns_played},
                     {"bombs_dropped", x.bombs_dropped},
                     {"blocks_destroyed", x.blocks_destroyed},
                     {"bonuses_taken", x.bonuses_taken},
                     {"death_round", x.alive ? json(nullptr) : json(x.death_round)},
                     {"killer", x.killer >= 0 ? json(x.killer) : json(nullptr)},
                     {"fate", fate_text(s, x)},
                     {"turn_ms_mean", x.timed_turns > 0 ? json(x.mean_turn_ms) : json(nullptr)},
                     {"turn_ms_max", x.timed_turns > 0 ? json(x.max_turn_ms) : json(nullptr)},
                     {"cpu_ms_total", x.cpu_known ? json(x.cpu_total_ms) : json(nullptr)},
                     {"cpu_ms_max", x.cpu_known ? json(x.max_cpu_ms) : json(nullptr)}});
  }
  // A negative winner means no single survivor, which is logged as a null winner and draw set to
  // true.
  const json final_record = {{"type", "final"},
                             {"rounds", s.rounds},
                             {"winner", s.winner >= 0 ? json(s.winner) : json(nullptr)},
                             {"draw", s.winner < 0},
                             {"standings", std::move(seats)}};
  out_ << final_record.dump() << '\n';
  out_.flush();
}

}  // namespace arena
