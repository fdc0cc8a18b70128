/*
 * Accumulates match records into one row per player label and prints them as a fixed-width table.
 * Standings are first turned into a record whose players are the seat labels, so both kinds of
 * input go through the same per-seat counting. Rows keep only sums and maxima, and the means are
 * computed from them when printed.
 */
#include "commands/tournament/tournament_table.h"
#include "rules/printable.h"

#include <algorithm>
#include <cstdio>

#include "commands/common/decimal_text.h"

namespace arena::app {
namespace {

std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

double KindResults::mean_rounds_survived() const {
  // Returns 0 instead of dividing when the row has no seats.
  return seats > 0 ? static_cast<double>(rounds_survived) / static_cast<double>(seats) : 0;
}

double KindResults::mean_turn_ms() const {
  return timed_turns > 0 ? turn_ms_total / static_cast<double>(timed_turns) : 0;
}

KindResults& TournamentTable::row(const std::string& label) {
  const auto found = std::find_if(kinds_.begin(), kinds_.end(), [&](const KindResults& k) { return k.label == label; });
  if (found != kinds_.end()) return *found;
  kinds_.push_back(KindResults{});
  kinds_.back().label = label;
  return kinds_.back();
}

void TournamentTable::add(const Standings& s) {
  std::vector<std::string> players;
  for (const SeatStanding& seat : s.seats) players.push_back(seat.label);
  add(make_match_record(static_cast<int>(matches_), 0, static_cast<int>(matches_), 0, s, players));
}

void TournamentTable::add(const MatchRecord& record) {
  ++matches_;
  std::vector<std::string> counted;
  for (const SeatRecord& seat : record.seats) {
    KindResults& k = row(seat.player);
    // matches counts a player once per record even when it holds several seats, while seats counts
    // each seat. For example, a player in two seats of one match gets matches 1 and seats 2.
    if (std::find(counted.begin(), counted.end(), seat.player) == counted.end()) {
      ++k.matches;
      counted.push_back(seat.player);
    }
    ++k.seats;
    if (seat.result == "win") {
      ++k.wins;
    } else if (seat.result == "draw") {
      ++k.draws;
    } else {
      ++k.losses;
    }
    k.rounds_survived += seat.rounds_survived;
    k.suicides += seat.suicides;
    k.kills += seat.kills;
    if (seat.forfeit) ++k.forfeits;
    k.timed_turns += seat.timed_turns;
    // The seat's mean times its timed turns restores its total, so mean_turn_ms weights each seat
    // by its turns instead of averaging the seats' means.
    k.turn_ms_total += seat.turn_ms_mean * static_cast<double>(seat.timed_turns);
    k.turn_ms_max = std::max(k.turn_ms_max, seat.turn_ms_max);
  }
}

std::string format_table(const TournamentTable& table) {
  std::size_t label_width = 6;
  for (const KindResults& k : table.kinds()) label_width = std::max(label_width, printable(k.label).size());
  std::string label_header = "player";
  // The header is padded to the widest label, which is at least the 6 characters of "player", so
  // the columns line up.
  label_header.append(label_width - label_header.size(), ' ');
  std::string out =
      label_header +
      "  matches  seats   wins  draws  losses  rounds mean  suicides  kills  forfeits  turn ms mean  turn ms max\n";
  for (const KindResults& k : table.kinds()) {
    std::string label = printable(k.label);
    label.append(label_width - label.size(), ' ');
    out += label + right(std::to_string(k.matches), 9) + right(std::to_string(k.seats), 7) +
           right(std::to_string(k.wins), 7) + right(std::to_string(k.draws), 7) + right(std::to_string(k.losses), 8) +
           right(fixed(k.mean_rounds_survived(), 1), 13) + right(std::to_string(k.suicides), 10) +
           right(std::to_string(k.kills), 7) + right(std::to_string(k.forfeits), 10) +
           right(k.timed_turns > 0 ? fixed(k.mean_turn_ms(), 4) : "-", 14) +
           right(k.timed_turns > 0 ? fixed(k.turn_ms_max, 3) : "-", 13) + "\n";
  }
  return out;
}

}  // namespace arena::app
