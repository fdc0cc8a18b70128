/*
 * Turns match records into per-pair statistics and, for three or more players, free-for-all
 * ratings, then formats both as aligned text. PairScores maps each record's seat players to
 * indices in the given players list, feeds the pairwise table, and sums a's pairwise scores per
 * pair and per record group. compute_statistics adds every record, then asks for each pair a < b.
 * A second pass over the records builds the ratings, and that pass is skipped when any match seats
 * one player twice. format_statistics prints the pair block, then either the ratings or the note
 * explaining their absence.
 */
#include "commands/tournament/tournament_statistics.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "rules/printable.h"

#include "commands/common/decimal_text.h"

namespace arena::app {
namespace {

std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A match's seats as player indices and fates; `known` is false when a seat's
// player is not in the table.
struct MatchSeats {
  std::vector<std::size_t> players;
  std::vector<judging::Fate> fates;
  bool known = true;
};

// The pairwise counts, and per ordered pair (a < b) and group the sum of a's
// scores and the games, gathered over the records.
class PairScores {
 public:
  explicit PairScores(const std::vector<std::string>& players)
      : players_(players), table_(players.size()), group_scores_(players.size() * players.size()) {}

  MatchSeats seats_of(const MatchRecord& record) const {
    MatchSeats seats;
    for (const SeatRecord& seat : record.seats) {
      const auto at = std::find(players_.begin(), players_.end(), seat.player);
      // An unknown player gets the index players_.size(), one past the end. known then turns
      // false, so add and the ratings skip the whole record.
      seats.known = seats.known && at != players_.end();
      seats.players.push_back(static_cast<std::size_t>(at - players_.begin()));
      seats.fates.push_back(judged_fate(seat));
    }
    return seats;
  }

  void add(const MatchRecord& record) {
    const MatchSeats seats = seats_of(record);
    if (!seats.known) return;
    table_.add_match(seats.players, seats.fates);
    for (std::size_t i = 0; i < seats.fates.size(); ++i) {
      // Every ordered pair of seats (i, j) is visited, including i == j. This lets add_game detect
      // a player in two seats and still count each pair of distinct players once, keeping only a <
      // b.
      for (std::size_t j = 0; j < seats.fates.size(); ++j) add_game(record.group, seats, i, j);
    }
  }

  bool player_in_two_seats() const { return player_in_two_seats_; }

  // Player a against b (a < b); nullopt when they never met.
  std::optional<PairStatistics> pair(std::size_t a, std::size_t b, bool grouped) const {
    PairStatistics pair;
    pair.player = players_[a];
    pair.opponent = players_[b];
    pair.counts = table_.counts(a, b);
    if (pair.counts.games() == 0) return std::nullopt;
    pair.los = judging::likelihood_of_superiority(pair.counts);
    if (!grouped) {
      pair.elo = judging::estimate_from_counts(pair.counts);
      return pair;
    }
    std::vector<double> scores;
    // Each entry gives one group's mean score for a against b, for example 1.5 points over 2 games
    // gives 0.75. A group entry exists only after a game was counted, so the divisor is at least
    // 1.
    for (const auto& [group, score] : group_scores_[a * players_.size() + b])
      scores.push_back(score.first / score.second);
    pair.groups = static_cast<std::int64_t>(scores.size());
    pair.elo = judging::estimate_from_groups(scores);
    return pair;
  }

 private:
  void add_game(int group, const MatchSeats& seats, std::size_t i, std::size_t j) {
    const std::size_t a = seats.players[i];
    const std::size_t b = seats.players[j];
    if (i != j && a == b) player_in_two_seats_ = true;
    // Skips a seat paired with itself or with the same player, and the reversed order, so each
    // pair is scored from a's side only.
    if (a >= b) return;
    // group_scores_ is an n by n matrix flattened as a * n + b. Each cell maps a group to its
    // (score sum, games), and operator[] creates the entry on first use.
    auto& [sum, games] = group_scores_[a * players_.size() + b][group];
    sum += judging::outcome_score(judging::pairwise_outcome(seats.fates[i], seats.fates[j]));
    ++games;
  }

  // A reference to the caller's list, which must outlive this object.
  const std::vector<std::string>& players_;
  judging::PairTable table_;
  std::vector<std::map<int, std::pair<double, int>>> group_scores_;
  bool player_in_two_seats_ = false;
};

}  // namespace

TournamentStatistics compute_statistics(const std::vector<MatchRecord>& records,
                                        const std::vector<std::string>& players, bool grouped) {
  TournamentStatistics out;
  out.grouped = grouped;
  const std::size_t n = players.size();
  PairScores scores(players);
  for (const MatchRecord& record : records) scores.add(record);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      if (auto pair = scores.pair(a, b, grouped)) out.pairs.push_back(std::move(*pair));
    }
  }

  // With fewer than three players, or with no records, only the pairs are reported.
  if (n < 3 || records.empty()) return out;
  if (scores.player_in_two_seats()) {
    out.ratings_note = "no free-for-all rating: a player holds two seats of a match";
    return out;
  }
  judging::FreeForAllRatings ratings(n);
  for (const MatchRecord& record : records) {
    const MatchSeats seats = scores.seats_of(record);
    // Records with an unknown player or fewer than two seats are left out of the ratings.
    if (seats.known && seats.players.size() >= 2) ratings.add_match(seats.players, seats.fates);
  }
  for (std::size_t p = 0; p < n; ++p) out.ratings.push_back({players[p], ratings.rating(p)});
  return out;
}

std::string format_statistics(const TournamentStatistics& statistics) {
  std::string out;
  if (!statistics.pairs.empty()) {
    // The width starts at the 4 of the "pair" header and grows to the longest "a vs b" label.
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
