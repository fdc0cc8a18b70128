// Plays many seeded matches over worker threads and hands back their
// standings in match order, whatever order the threads finished them in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rules/game.h"
#include "rules/seat.h"
#include "rules/standings.h"

namespace arena::app {

struct TournamentPlan {
  GameConfig game;  // game.seed is the first match's seed
  int matches = 100;
  int jobs = 1;
};

// Match i is played with seed first + i (wrapping), so `arena --seed` with
// that seed and the same seats replays it.
std::uint64_t match_seed(std::uint64_t first, int index);

struct TournamentHooks {
  // The seats of match `index`, seeded from `seed`; called on a worker.
  std::function<std::vector<std::unique_ptr<Seat>>(int index, std::uint64_t seed)> make_seats;
  // After match `index` and its seats are gone, played or failed; called on
  // a worker.
  std::function<void(int index)> match_done;
  // The count of finished matches; called on the calling thread only.
  std::function<void(int done)> progress;
};

// Runs plan.matches matches on plan.jobs threads (at least one, at most one
// per match). The first exception a match throws stops the others from
// starting and is rethrown here once every thread has stopped.
std::vector<Standings> play_tournament(const TournamentPlan& plan, const TournamentHooks& hooks);

}  // namespace arena::app
