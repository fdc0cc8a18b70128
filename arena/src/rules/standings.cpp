/*
 * Turns a match's Standings into text. fate_text names how one seat ended: winner, alive,
 * forfeited with its reason, suicide, killed by another seat, or plain "dead" when no cause is
 * set. format_standings writes a headline for a win or a draw, then a header and one row per seat
 * with its counts, wall and processor timings, and that fate. Labels and reasons pass through
 * printable, and the helpers keep the columns aligned.
 */
#include "rules/standings.h"

#include <algorithm>
#include <cstdio>

#include "rules/printable.h"

namespace arena {
namespace {

std::string seat_name(const Standings& s, int index) {
  // An index outside the seats prints "?" instead of reading past the vector; the default killer
  // of -1 is one such index.
  if (index < 0 || index >= static_cast<int>(s.seats.size())) return "?";
  return "seat " + std::to_string(index) + " (" + printable(s.seats[static_cast<std::size_t>(index)].label) + ")";
}

std::string pad(std::string text, std::size_t width) {
  // Longer text is kept whole, so an overlong value pushes the rest of its row right instead of
  // being cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string milliseconds(double ms) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", ms);
  return buffer;
}

}  // namespace

std::string fate_text(const Standings& s, const SeatStanding& seat) {
  // With a draw the winner is -1, so every seat still alive reads "alive".
  if (seat.alive) return s.winner == seat.index ? "winner" : "alive";
  const std::string when = " in round " + std::to_string(seat.death_round);
  switch (seat.death_cause) {
    case DeathCause::kForfeit:
      return "forfeited" + when + (seat.forfeit_reason.empty() ? "" : ": " + printable(seat.forfeit_reason));
    case DeathCause::kBlast:
      // A killer equal to the seat's own index means its own bomb caught it.
      if (seat.killer == seat.index) return "suicide" + when;
      return "killed by " + seat_name(s, seat.killer) + when;
    case DeathCause::kNone:
      break;
  }
  // A dead seat left at kNone, or any cause outside the switch, reads "dead".
  return "dead";
}

std::string format_standings(const Standings& s) {
  std::string out;
  if (s.winner >= 0) {
    out += "Winner: " + seat_name(s, s.winner) + " after " + std::to_string(s.rounds) + " rounds\n";
  } else {
    const auto alive = std::count_if(s.seats.begin(), s.seats.end(), [](const SeatStanding& x) { return x.alive; });
    out += "Draw after " + std::to_string(s.rounds) + " rounds (" + std::to_string(alive) + " still alive" +
           (s.rounds >= s.round_limit ? ", round limit reached" : "") + ")\n";
  }
  // The floor of 5 plus the 2 added below gives the player column at least 7 characters; labels
  // "greedy" and "ai:libia.so" make it 11 + 2 = 13.
  std::size_t label_width = 5;
  for (const SeatStanding& x : s.seats) label_width = std::max(label_width, printable(x.label).size());
  out += pad("seat", 5) + pad("player", label_width + 2) +
         "survived  bombs  blocks  bonuses  wall ms mean/max  cpu ms mean/max   fate\n";
  for (const SeatStanding& x : s.seats) {
    out += pad(std::to_string(x.index), 5) + pad(printable(x.label), label_width + 2);
    out += pad(std::to_string(x.rounds_survived), 10) + pad(std::to_string(x.bombs_dropped), 7) +
           pad(std::to_string(x.blocks_destroyed), 8) + pad(std::to_string(x.bonuses_taken), 9);
    // A seat with no timed turn shows "-" instead of two zeros.
    const std::string timing =
        x.timed_turns > 0 ? milliseconds(x.mean_turn_ms) + " / " + milliseconds(x.max_turn_ms) : "-";
    const std::string cpu = x.cpu_known ? milliseconds(x.mean_cpu_ms) + " / " + milliseconds(x.max_cpu_ms) : "-";
    out += pad(timing, 18) + pad(cpu, 18) + fate_text(s, x) + "\n";
  }
  return out;
}

}  // namespace arena
