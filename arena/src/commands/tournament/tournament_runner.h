// Plays many seeded matches over worker threads. Each finished match's
// standings are handed to the calling thread as it ends (the records are
// written then), and play_tournament gives them back in match order,
// whatever order the threads finished them in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rules/game.h"
#include "rules/match.h"
#include "rules/seat.h"
#include "rules/standings.h"

namespace arena::app {

struct TournamentPlan {
  GameConfig game;  // game.seed is the first match's seed
  int matches = 100;
  int jobs = 1;
  // The match indices to play, in the order they are started; empty: 0 to
  // matches - 1.
  std::vector<int> indices;
};

// Match i is played with seed first + i, so `arena --seed` with that seed
// and the same seats replays it (the commands refuse seeds that would wrap).
std::uint64_t match_seed(std::uint64_t first, int index);

struct TournamentHooks {
  // The seed of match `index` [default: match_seed(game.seed, index)].
  std::function<std::uint64_t(int index)> seed_of;
  // The seats of match `index`, seeded from `seed`; called on a worker.
  std::function<std::vector<std::unique_ptr<Seat>>(int index, std::uint64_t seed)> make_seats;
  // An observer of match `index` (a match log), kept until the match is
  // over; may be null. Called on a worker.
  std::function<std::unique_ptr<MatchObserver>(int index)> make_observer;
  // After match `index` and its seats are gone, played or failed; called on
  // a worker.
  std::function<void(int index)> match_done;
  // Match `index`'s standings, on the calling thread, as matches end.
  std::function<void(int index, const Standings& standings)> finished;
  // The count of finished matches; called on the calling thread only.
  std::function<void(int done)> progress;
  // Asked before each match starts, on the workers: true stops the
  // starting of matches; those in progress are played to their end.
  std::function<bool()> stop_requested;
};

// Runs the plan's matches on plan.jobs threads (at least one, at most one
// per match). The first exception a match throws stops the others from
// starting and is rethrown here once every thread has stopped.
void play_matches(const TournamentPlan& plan, const TournamentHooks& hooks);

// The standings of matches 0 to plan.matches - 1, in match order.
std::vector<Standings> play_tournament(const TournamentPlan& plan, const TournamentHooks& hooks);

}  // namespace arena::app
