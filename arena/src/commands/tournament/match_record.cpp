/*
 * Turns a finished match's Standings into a MatchRecord and moves records to and from JSON.
 * make_match_record ranks the seats by when each died and works out each seat's fate, result and
 * kills. match_record_line builds the results-file line by hand, with the same keys in the same
 * order as match_record_json. match_record_from_json reads such a line back. It requires every
 * key, maps nulls back to the same sentinel values the writers turn into null, and checks only the
 * type and each seat's result.
 */
#include "commands/tournament/match_record.h"

#include <cstdio>
#include <stdexcept>

#include "judging/pairwise.h"

namespace arena::app {
namespace {

// Example with 50 rounds and no winner: a seat blasted in round 50 draws, one blasted in round 49
// loses, and one that forfeited in round 50 loses.
bool drew(const Standings& s, const SeatStanding& seat) {
  if (s.winner >= 0) return false;
  // Alive at the round limit, or gone in the last round with the others.
  return seat.alive || (seat.death_cause == DeathCause::kBlast && seat.death_round == s.rounds);
}

// Forfeit is checked before the killer, so a forfeiting seat is never a suicide. A seat whose
// killer is itself is a suicide.
std::string fate_of(const Standings& s, const SeatStanding& seat) {
  if (seat.alive) return s.winner == seat.index ? "winner" : "survived";
  if (seat.death_cause == DeathCause::kForfeit) return "forfeit";
  return seat.killer == seat.index ? "suicide" : "killed";
}

}  // namespace

MatchRecord make_match_record(int index, std::uint64_t seed, int group, int rotation, const Standings& standings,
                              const std::vector<std::string>& player_of_seat) {
  MatchRecord record;
  record.index = index;
  record.seed = seed;
  record.group = group;
  record.rotation = rotation;
  record.rounds = standings.rounds;
  record.winner = standings.winner;
  std::vector<judging::Fate> fates;
  for (const SeatStanding& seat : standings.seats) {
    // A death round below 1 counts as surviving for ranking only. Fates are pushed in seat order,
    // so ranks[i] belongs to seats[i].
    fates.push_back(seat.alive || seat.death_round < 1 ? judging::Fate::survived()
                                                       : judging::Fate::died_in_round(seat.death_round));
  }
  const std::vector<int> ranks = judging::ranks_from_fates(fates);
  for (std::size_t i = 0; i < standings.seats.size(); ++i) {
    const SeatStanding& seat = standings.seats[i];
    SeatRecord out;
    // Falls back to the seat's own label when fewer player names were given than there are seats.
    out.player = i < player_of_seat.size() ? player_of_seat[i] : seat.label;
    out.fate = fate_of(standings, seat);
    // Only a killed seat keeps its killer; suicides, forfeits and survivors get -1.
    out.killer = out.fate == "killed" ? seat.killer : -1;
    out.death_round = seat.alive ? 0 : seat.death_round;
    out.rank = ranks[i];
    // With no winner (-1) no seat wins; drew decides between draw and loss.
    out.result = standings.winner == seat.index ? "win" : drew(standings, seat) ? "draw" : "loss";
    out.rounds_survived = seat.rounds_survived;
    out.suicides = out.fate == "suicide" ? 1 : 0;
    out.forfeit = out.fate == "forfeit";
    out.forfeit_reason = seat.forfeit_reason;
    out.timed_turns = seat.timed_turns;
    out.turn_ms_mean = seat.mean_turn_ms;
    out.turn_ms_max = seat.max_turn_ms;
    // Counts other seats blasted by this one; a seat's own death is never a kill, since suicides
    // are counted separately.
    for (const SeatStanding& other : standings.seats) {
      if (other.index != seat.index && !other.alive && other.death_cause == DeathCause::kBlast &&
          other.killer == seat.index) {
        ++out.kills;
      }
    }
    record.seats.push_back(std::move(out));
  }
  return record;
}

// Absent values become null: a killer below 0, a death round of 0, no winner, and the reason of a
// seat that did not forfeit.
nlohmann::ordered_json match_record_json(const MatchRecord& record) {
  nlohmann::ordered_json seats = nlohmann::ordered_json::array();
  nlohmann::ordered_json order = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < record.seats.size(); ++i) {
    const SeatRecord& s = record.seats[i];
    order.push_back(s.player);
    seats.push_back(
        {{"seat", i},
         {"player", s.player},
         {"fate", s.fate},
         {"killer", s.killer >= 0 ? nlohmann::ordered_json(s.killer) : nlohmann::ordered_json()},
         {"death_round", s.death_round > 0 ? nlohmann::ordered_json(s.death_round) : nlohmann::ordered_json()},
         {"rank", s.rank},
         {"result", s.result},
         {"rounds_survived", s.rounds_survived},
         {"kills", s.kills},
         {"suicides", s.suicides},
         {"forfeit", s.forfeit},
         {"forfeit_reason", s.forfeit ? nlohmann::ordered_json(s.forfeit_reason) : nlohmann::ordered_json()},
         {"timed_turns", s.timed_turns},
         {"turn_ms_mean", s.turn_ms_mean},
         {"turn_ms_max", s.turn_ms_max}});
  }
  return {{"type", "match"},
          {"index", record.index},
          {"seed", record.seed},
          {"group", record.group},
          {"rotation", record.rotation},
          {"order", order},
          {"rounds", record.rounds},
          {"winner", record.winner >= 0 ? nlohmann::ordered_json(record.winner) : nlohmann::ordered_json()},
          {"seats", seats}};
}

namespace {

void append_string(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// 17 significant digits are enough for the double read back to equal the one written.
void append_number(std::string& out, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  out += buffer;
}

// A template so the 64-bit seed and the size_t seat index print without narrowing.
template <class Int>
void append_int(std::string& out, Int value) {
  out += std::to_string(value);
}

void append_int_or_null(std::string& out, int value, bool present) {
  if (present) {
    append_int(out, value);
  } else {
    out += "null";
  }
}

}  // namespace

std::string match_record_line(const MatchRecord& record) {
  std::string out;
  // Only a size estimate to cut reallocations; a larger record still works.
  out.reserve(512 + 384 * record.seats.size());
  out += "{\"type\":\"match\",\"index\":";
  append_int(out, record.index);
  out += ",\"seed\":";
  append_int(out, record.seed);
  out += ",\"group\":";
  append_int(out, record.group);
  out += ",\"rotation\":";
  append_int(out, record.rotation);
  out += ",\"order\":[";
  for (std::size_t i = 0; i < record.seats.size(); ++i) {
    if (i > 0) out += ',';
    append_string(out, record.seats[i].player);
  }
  out += "],\"rounds\":";
  append_int(out, record.rounds);
  out += ",\"winner\":";
  append_int_or_null(out, record.winner, record.winner >= 0);
  out += ",\"seats\":[";
  for (std::size_t i = 0; i < record.seats.size(); ++i) {
    const SeatRecord& s = record.seats[i];
    out += i > 0 ? ",{\"seat\":" : "{\"seat\":";
    append_int(out, i);
    out += ",\"player\":";
    append_string(out, s.player);
    out += ",\"fate\":";
    append_string(out, s.fate);
    out += ",\"killer\":";
    append_int_or_null(out, s.killer, s.killer >= 0);
    out += ",\"death_round\":";
    append_int_or_null(out, s.death_round, s.death_round > 0);
    out += ",\"rank\":";
    append_int(out, s.rank);
    out += ",\"result\":";
    append_string(out, s.result);
    out += ",\"rounds_survived\":";
    append_int(out, s.rounds_survived);
    out += ",\"kills\":";
    append_int(out, s.kills);
    out += ",\"suicides\":";
    append_int(out, s.suicides);
    // Written so forfeit_reason is null unless the seat forfeited, as match_record_json does.
    out += s.forfeit ? ",\"forfeit\":true,\"forfeit_reason\":" : ",\"forfeit\":false,\"forfeit_reason\":null";
    if (s.forfeit) append_string(out, s.forfeit_reason);
    out += ",\"timed_turns\":";
    append_int(out, s.timed_turns);
    out += ",\"turn_ms_mean\":";
    append_number(out, s.turn_ms_mean);
    out += ",\"turn_ms_max\":";
    append_number(out, s.turn_ms_max);
    out += '}';
  }
  out += "]}";
  return out;
}

MatchRecord match_record_from_json(const nlohmann::json& json) {
  // A line with no "type" gets "" and is refused too.
  if (json.value("type", "") != "match") throw std::runtime_error("not a match record");
  MatchRecord record;
  record.index = json.at("index").get<int>();
  record.seed = json.at("seed").get<std::uint64_t>();
  record.group = json.at("group").get<int>();
  record.rotation = json.at("rotation").get<int>();
  record.rounds = json.at("rounds").get<int>();
  // Null reads back as the sentinels the writers turned into null: no winner or killer is -1, no
  // death round is 0, and no forfeit reason is empty.
  record.winner = json.at("winner").is_null() ? -1 : json.at("winner").get<int>();
  for (const nlohmann::json& s : json.at("seats")) {
    SeatRecord seat;
    seat.player = s.at("player").get<std::string>();
    seat.fate = s.at("fate").get<std::string>();
    seat.killer = s.at("killer").is_null() ? -1 : s.at("killer").get<int>();
    seat.death_round = s.at("death_round").is_null() ? 0 : s.at("death_round").get<int>();
    seat.rank = s.at("rank").get<int>();
    seat.result = s.at("result").get<std::string>();
    seat.rounds_survived = s.at("rounds_survived").get<int>();
    seat.kills = s.at("kills").get<int>();
    seat.suicides = s.at("suicides").get<int>();
    seat.forfeit = s.at("forfeit").get<bool>();
    seat.forfeit_reason = s.at("forfeit_reason").is_null() ? "" : s.at("forfeit_reason").get<std::string>();
    seat.timed_turns = s.at("timed_turns").get<long long>();
    seat.turn_ms_mean = s.at("turn_ms_mean").get<double>();
    seat.turn_ms_max = s.at("turn_ms_max").get<double>();
    // Only the three results make_match_record produces are accepted; anything else throws with
    // the value named.
    if (seat.result != "win" && seat.result != "draw" && seat.result != "loss") {
      throw std::runtime_error("a seat's result is '" + seat.result + "'");
    }
    record.seats.push_back(std::move(seat));
  }
  return record;
}

}  // namespace arena::app
