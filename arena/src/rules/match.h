// Plays one match: the seats take their turns in index order each round, the
// game resolves the bombs, observers (log, display) watch every round.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "rules/game.h"
#include "rules/seat.h"
#include "rules/standings.h"

namespace arena {

class Match;

class MatchObserver {
 public:
  virtual ~MatchObserver() = default;
  // After every seat's start, before round 1.
  virtual void on_start(const Match&) {}
  // After each round's bombs are resolved; game().events() holds its events.
  virtual void on_round(const Match&) {}
  virtual void on_end(const Match&, const Standings&) {}
};

// A seat's times, as the arena measured them. The sums saturate: a mean
// stays finite whatever a clock answered.
struct TurnTiming {
  long long turns = 0;  // timed turns
  long long total_ns = 0;
  long long max_ns = 0;
  // Processor time, for seats with a clock the arena can read: the total so
  // far (loading and init_ia included), and the most that one turn added,
  // counted from the reading after the seat's previous call, so what the
  // seat burnt between its calls counts against the turn that follows.
  bool cpu_known = false;
  long long cpu_total_ns = 0;
  long long cpu_max_ns = 0;

  void add_turn(long long ns);
  // A reading of the seat's processor time, its running total.
  void add_cpu_reading(long long total_ns, bool after_turn);
};

class Match {
 public:
  // One seat per player; config.players is taken from the seats.
  Match(GameConfig config, std::vector<std::unique_ptr<Seat>> seats);

  // Timing the bots' turns costs two clock reads per turn; speed runs turn it
  // off. Library seats are always timed.
  void set_timing(bool on) { timing_ = on; }
  void add_observer(MatchObserver& observer) { observers_.push_back(&observer); }

  // start(), rounds until the end, finish().
  Standings run();
  void start();
  // Plays one round; false once the match is over.
  bool play_round();
  Standings finish();

  const Game& game() const { return game_; }
  Game& game() { return game_; }
  int seat_count() const { return static_cast<int>(seats_.size()); }
  const Seat& seat(int p) const { return *seats_[static_cast<std::size_t>(p)]; }
  // The time of player p's turn in the last round; -1 when it did not play
  // or was not timed.
  long long last_turn_ns(int p) const { return last_turn_ns_[static_cast<std::size_t>(p)]; }
  const TurnTiming& timing(int p) const { return timings_[static_cast<std::size_t>(p)]; }
  Standings standings() const;

 private:
  void check_forfeit(int p);
  void read_cpu(int p, bool after_turn);

  Game game_;
  std::vector<std::unique_ptr<Seat>> seats_;
  std::vector<MatchObserver*> observers_;
  std::vector<long long> last_turn_ns_;
  std::vector<TurnTiming> timings_;
  bool timing_ = true;
};

}  // namespace arena
