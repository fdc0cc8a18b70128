/*
 * Converts Standings to and from one JSON object. encode writes the rounds, round limit, winner
 * and a seats array that holds every SeatStanding field under a fixed key, and decode reads the
 * same keys back. The death cause travels as its integer value and is range-checked when read.
 * JSON errors, including a missing key or a wrong type, surface as std::runtime_error with a
 * prefix naming the source.
 */
#include "commands/distributed/standings_codec.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace arena::distributed {

std::string encode_standings(const Standings& standings) {
  // ordered_json keeps keys in insertion order, so the output lists the fields in the order
  // written here.
  nlohmann::ordered_json seats = nlohmann::ordered_json::array();
  for (const SeatStanding& s : standings.seats) {
    seats.push_back({{"index", s.index},
                     {"label", s.label},
                     {"kind", s.kind},
                     {"alive", s.alive},
                     {"rounds_survived", s.rounds_survived},
                     {"turns_played", s.turns_played},
                     {"bombs_dropped", s.bombs_dropped},
                     {"blocks_destroyed", s.blocks_destroyed},
                     {"bonuses_taken", s.bonuses_taken},
                     {"death_cause", static_cast<int>(s.death_cause)},
                     {"killer", s.killer},
                     {"death_round", s.death_round},
                     {"forfeit_reason", s.forfeit_reason},
                     {"timed_turns", s.timed_turns},
                     {"mean_turn_ms", s.mean_turn_ms},
                     {"max_turn_ms", s.max_turn_ms}});
  }
  const nlohmann::ordered_json json = {{"rounds", standings.rounds},
                                       {"round_limit", standings.round_limit},
                                       {"winner", standings.winner},
                                       {"seats", seats}};
  // dump without an indent gives the compact single-line form.
  return json.dump();
}

Standings decode_standings(std::string_view text) {
  try {
    // Keys are read by name, so plain json suffices here. at() throws for a missing key and get_to
    // throws for a wrong type, and both are caught below.
    const nlohmann::json json = nlohmann::json::parse(text);
    Standings standings;
    json.at("rounds").get_to(standings.rounds);
    json.at("round_limit").get_to(standings.round_limit);
    json.at("winner").get_to(standings.winner);
    for (const nlohmann::json& j : json.at("seats")) {
      SeatStanding s;
      j.at("index").get_to(s.index);
      j.at("label").get_to(s.label);
      j.at("kind").get_to(s.kind);
      j.at("alive").get_to(s.alive);
      j.at("rounds_survived").get_to(s.rounds_survived);
      j.at("turns_played").get_to(s.turns_played);
      j.at("bombs_dropped").get_to(s.bombs_dropped);
      j.at("blocks_destroyed").get_to(s.blocks_destroyed);
      j.at("bonuses_taken").get_to(s.bonuses_taken);
      // Any integer from kNone through kForfeit is accepted; one past kForfeit is rejected.
      const int cause = j.at("death_cause").get<int>();
      if (cause < static_cast<int>(DeathCause::kNone) || cause > static_cast<int>(DeathCause::kForfeit))
        throw std::runtime_error("no death cause " + std::to_string(cause));
      s.death_cause = static_cast<DeathCause>(cause);
      j.at("killer").get_to(s.killer);
      j.at("death_round").get_to(s.death_round);
      j.at("forfeit_reason").get_to(s.forfeit_reason);
      j.at("timed_turns").get_to(s.timed_turns);
      j.at("mean_turn_ms").get_to(s.mean_turn_ms);
      j.at("max_turn_ms").get_to(s.max_turn_ms);
      standings.seats.push_back(std::move(s));
    }
    return standings;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("match standings from a rank: ") + e.what());
  }
}

}  // namespace arena::distributed
