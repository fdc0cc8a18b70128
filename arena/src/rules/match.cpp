#include "rules/match.h"

#include <chrono>
#include <stdexcept>

namespace arena {
namespace {
GameConfig with_players(GameConfig config, std::size_t players) {
  config.players = static_cast<int>(players);
  return config;
}
}  // namespace

Match::Match(GameConfig config, std::vector<std::unique_ptr<Seat>> seats)
    : game_(with_players(config, seats.size())), seats_(std::move(seats)) {
  last_turn_ns_.assign(seats_.size(), -1);
  timings_.assign(seats_.size(), TurnTiming{});
}

Standings Match::run() {
  start();
  while (play_round()) {
  }
  return finish();
}

void Match::start() {
  for (int p = 0; p < seat_count(); ++p) {
    PlayerPort port(game_, p, PlayerPort::Actions::kRefused);
    seats_[static_cast<std::size_t>(p)]->start(port);
    check_forfeit(p);
  }
  for (MatchObserver* o : observers_) o->on_start(*this);
}

bool Match::play_round() {
  if (game_.over()) return false;
  game_.begin_round();
  for (int p = 0; p < seat_count(); ++p) {
    const auto slot = static_cast<std::size_t>(p);
    last_turn_ns_[slot] = -1;
    if (!game_.player(p).alive) continue;
    game_.begin_turn(p);
    PlayerPort port(game_, p);
    std::chrono::steady_clock::time_point begin;
    if (timing_) begin = std::chrono::steady_clock::now();
    const auto measured = seats_[slot]->play_turn(port);
    long long ns = -1;
    if (measured) {
      ns = measured->count();
    } else if (timing_) {
      ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count();
    }
    if (ns >= 0) {
      TurnTiming& t = timings_[slot];
      ++t.turns;
      t.total_ns += ns;
      if (ns > t.max_ns) t.max_ns = ns;
      last_turn_ns_[slot] = ns;
    }
    check_forfeit(p);
  }
  game_.end_round();
  for (MatchObserver* o : observers_) o->on_round(*this);
  return !game_.over();
}

Standings Match::finish() {
  Standings s = standings();
  for (MatchObserver* o : observers_) o->on_end(*this, s);
  return s;
}

void Match::check_forfeit(int p) {
  if (seats_[static_cast<std::size_t>(p)]->forfeit_reason() && game_.player(p).alive) game_.forfeit(p);
}

Standings Match::standings() const {
  Standings s;
  s.rounds = game_.round();
  s.round_limit = game_.round_limit();
  s.winner = game_.winner();
  for (int p = 0; p < seat_count(); ++p) {
    const PlayerState& ps = game_.player(p);
    const Seat& seat = this->seat(p);
    const TurnTiming& t = timing(p);
    SeatStanding r;
    r.index = p;
    r.label = seat.label();
    r.kind = seat.kind();
    r.alive = ps.alive;
    r.rounds_survived = ps.alive ? game_.round() : (ps.death_round > 0 ? ps.death_round - 1 : 0);
    r.turns_played = ps.turns_played;
    r.bombs_dropped = ps.bombs_dropped;
    r.blocks_destroyed = ps.blocks_destroyed;
    r.bonuses_taken = ps.bonuses_taken;
    r.death_cause = ps.death_cause;
    r.killer = ps.killer;
    r.death_round = ps.death_round;
    if (seat.forfeit_reason()) r.forfeit_reason = *seat.forfeit_reason();
    r.timed_turns = t.turns;
    if (t.turns > 0) {
      r.mean_turn_ms = static_cast<double>(t.total_ns) / static_cast<double>(t.turns) / 1e6;
      r.max_turn_ms = static_cast<double>(t.max_ns) / 1e6;
    }
    s.seats.push_back(std::move(r));
  }
  return s;
}

}  // namespace arena
