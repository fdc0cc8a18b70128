#include "commands/tournament/tournament_statistics.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "rules/printable.h"

namespace arena::app {
namespace {

judging::Fate fate_of(const SeatRecord& seat) {
  return seat.death_round > 0 ? judging::Fate::died_in_round(seat.death_round) : judging::Fate::survived();
}

std::string fixed(double value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

TournamentStatistics compute_statistics(const std::vector<MatchRecord>& records,
                                        const std::vector<std::string>& players, bool grouped) {
  TournamentStatistics out;
  out.grouped = grouped;
  const std::size_t n = players.size();
  auto index_of = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(players.begin(), players.end(), name) - players.begin());
  };

  judging::PairTable table(n);
  // Per ordered pair (a < b) and group: the sum of a's scores and the games.
  std::vector<std::map<int, std::pair<double, int>>> group_scores(n * n);
  bool player_in_two_seats = false;
  std::vector<std::size_t> player_of_seat;
  std::vector<judging::Fate> fates;
  for (const MatchRecord& record : records) {
    player_of_seat.clear();
    fates.clear();
    for (const SeatRecord& seat : record.seats) {
      player_of_seat.push_back(index_of(seat.player));
      fates.push_back(fate_of(seat));
    }
    if (std::any_of(player_of_seat.begin(), player_of_seat.end(), [&](std::size_t p) { return p >= n; })) continue;
    table.add_match(player_of_seat, fates);
    for (std::size_t i = 0; i < fates.size(); ++i) {
      for (std::size_t j = 0; j < fates.size(); ++j) {
        const std::size_t a = player_of_seat[i];
        const std::size_t b = player_of_seat[j];
        if (i != j && a == b) player_in_two_seats = true;
        if (a >= b) continue;
        auto& [sum, games] = group_scores[a * n + b][record.group];
        sum += judging::outcome_score(judging::pairwise_outcome(fates[i], fates[j]));
        ++games;
      }
    }
  }

  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      PairStatistics pair;
      pair.player = players[a];
      pair.opponent = players[b];
      pair.counts = table.counts(a, b);
      if (pair.counts.games() == 0) continue;
      pair.los = judging::likelihood_of_superiority(pair.counts);
      if (grouped) {
        std::vector<double> scores;
        for (const auto& [group, score] : group_scores[a * n + b]) scores.push_back(score.first / score.second);
        pair.groups = static_cast<std::int64_t>(scores.size());
        pair.elo = judging::estimate_from_groups(scores);
      } else {
        pair.elo = judging::estimate_from_counts(pair.counts);
      }
      out.pairs.push_back(pair);
    }
  }

  if (n >= 3 && !records.empty()) {
    if (player_in_two_seats) {
      out.ratings_note = "no free-for-all rating: a player holds two seats of a match";
    } else {
      judging::FreeForAllRatings ratings(n);
      for (const MatchRecord& record : records) {
        player_of_seat.clear();
        fates.clear();
        for (const SeatRecord& seat : record.seats) {
          player_of_seat.push_back(index_of(seat.player));
          fates.push_back(fate_of(seat));
        }
        if (player_of_seat.size() >= 2) ratings.add_match(player_of_seat, fates);
      }
      for (std::size_t p = 0; p < n; ++p) out.ratings.push_back({players[p], ratings.rating(p)});
    }
  }
  return out;
}

std::string format_statistics(const TournamentStatistics& statistics) {
  std::string out;
  if (!statistics.pairs.empty()) {
    std::size_t width = 4;
    for (const PairStatistics& p : statistics.pairs)
      width = std::max(width, printable(p.player).size() + 4 + printable(p.opponent).size());
    out += "\n" + left("pair", width) + "   games   wins  draws  losses   score";
    out += statistics.grouped ? "  groups  elo (95 %, over groups)" : "  elo (95 %)         ";
    out += "      LOS\n";
    for (const PairStatistics& p : statistics.pairs) {
      out += left(printable(p.player) + " vs " + printable(p.opponent), width) +
             right(std::to_string(p.counts.games()), 8) + right(std::to_string(p.counts.wins), 7) +
             right(std::to_string(p.counts.draws), 7) + right(std::to_string(p.counts.losses), 8) +
             right(fixed(p.counts.score(), 4), 8);
      if (statistics.grouped) out += right(std::to_string(p.groups), 8);
      out += "  " + left(judging::format_estimate(p.elo), statistics.grouped ? 22 : 18) +
             right(fixed(100.0 * p.los, 1) + " %", 9) + "\n";
    }
  }
  if (!statistics.ratings.empty()) {
    std::size_t width = 22;
    for (const PlayerRating& r : statistics.ratings) width = std::max(width, r.player.size());
    out += "\n" + left("rating (Plackett-Luce)", width) + "      mu   sigma  mu-3sigma\n";
    for (const PlayerRating& r : statistics.ratings) {
      out += left(printable(r.player), width) + right(fixed(r.rating.mu, 2), 8) + right(fixed(r.rating.sigma, 2), 8) +
             right(fixed(r.rating.conservative(), 2), 11) + "\n";
    }
  } else if (!statistics.ratings_note.empty()) {
    out += "\n" + statistics.ratings_note + "\n";
  }
  return out;
}

}  // namespace arena::app
