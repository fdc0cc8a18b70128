/*
 * Runs one match over a Game. The constructor sizes the game to the seat count. start gives each
 * seat a port that refuses actions. Each play_round then gives every living player a turn in index
 * order, optionally times it, takes a CPU reading, and forfeits the player if its seat reports a
 * reason, before end_round resolves the bombs and observers are told. TurnTiming accumulates the
 * per-seat numbers that standings turns into milliseconds alongside each player's final game
 * state.
 */
#include "rules/match.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "rules/printable.h"
#include "rules/saturating.h"

namespace arena {
namespace {
// Overrides whatever player count the caller's config held, so the game always has exactly one
// player per seat.
GameConfig with_players(GameConfig config, std::size_t players) {
  config.players = static_cast<int>(players);
  return config;
}
double ms(long long ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

// Negative durations count as zero; the saturating sum keeps a later mean finite.
void TurnTiming::add_turn(long long ns) {
  ns = std::max(ns, 0LL);
  ++turns;
  total_ns = saturating_add(total_ns, ns);
  max_ns = std::max(max_ns, ns);
}

// The reading is a running total, so the turn's share is its increase over the last known total,
// or over zero for the first reading. For example, totals of 5 ms after start and 12 ms after turn
// 1 add 7 ms. Only readings taken after a turn can raise the maximum, so time spent before round 1
// counts in the total alone.
void TurnTiming::add_cpu_reading(long long reading_ns, bool after_turn) {
  const long long added = elapsed_between(cpu_known ? cpu_total_ns : 0, reading_ns);
  cpu_known = true;
  cpu_total_ns = saturating_add(cpu_total_ns, added);
  if (after_turn) cpu_max_ns = std::max(cpu_max_ns, added);
}

// game_ is declared before seats_, so seats.size() is read here before the vector is moved out.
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
    // No game actions before round 1: the seat can only query.
    PlayerPort port(game_, p, PlayerPort::Actions::kRefused);
    seats_[static_cast<std::size_t>(p)]->start(port);
    read_cpu(p, false);
    // A seat that gives up during start leaves the game before round 1 begins.
    check_forfeit(p);
  }
  for (MatchObserver* o : observers_) o->on_start(*this);
}

bool Match::play_round() {
  if (game_.over()) return false;
  game_.begin_round();
  for (int p = 0; p < seat_count(); ++p) {
    const auto slot = static_cast<std::size_t>(p);
    // Cleared for every seat first, so dead or untimed players report -1 for this round.
    last_turn_ns_[slot] = -1;
    if (!game_.player(p).alive) continue;
    game_.begin_turn(p);
    PlayerPort port(game_, p);
    Seat& seat = *seats_[slot];
    const bool timed = timing_ || seat.always_timed();
    std::chrono::steady_clock::time_point begin;
    if (timed) begin = std::chrono::steady_clock::now();
    seat.play_turn(port);
    if (timed) {
      // What the seat reports through last_wait is taken off the wall time. The result is clamped
      // at zero because that subtraction can go below it.
      const auto wall = std::chrono::steady_clock::now() - begin - seat.last_wait();
      const long long ns = std::max<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count(), 0);
      timings_[slot].add_turn(ns);
      last_turn_ns_[slot] = ns;
    }
    read_cpu(p, true);
    // Checked right after the turn, so players later in this same round already see this one out
    // of the game.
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

void Match::read_cpu(int p, bool after_turn) {
  const auto cpu = seats_[static_cast<std::size_t>(p)]->cpu_time();
  if (cpu) timings_[static_cast<std::size_t>(p)].add_cpu_reading(cpu->count(), after_turn);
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
    r.label = printable(seat.label());
    r.kind = seat.kind();
    r.alive = ps.alive;
    // A player that died during or at the end of round 5 survived 4 rounds. A death_round of 0
    // gives 0 rather than -1.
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
      r.mean_turn_ms = ms(t.total_ns) / static_cast<double>(t.turns);
      r.max_turn_ms = ms(t.max_ns);
    }
    r.cpu_known = t.cpu_known;
    if (t.cpu_known) {
      r.cpu_total_ms = ms(t.cpu_total_ns);
      // The total includes time before round 1, yet it is divided by timed turns only. With no
      // timed turns the total itself stands as the mean.
      r.mean_cpu_ms = t.turns > 0 ? r.cpu_total_ms / static_cast<double>(t.turns) : r.cpu_total_ms;
      r.max_cpu_ms = ms(t.cpu_max_ns);
    }
    s.seats.push_back(std::move(r));
  }
  return s;
}

}  // namespace arena
