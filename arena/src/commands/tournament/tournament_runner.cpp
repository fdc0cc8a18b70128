#include "commands/tournament/tournament_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>

#include "commands/distributed/distribution.h"
#include "commands/distributed/standings_codec.h"
#include "rules/errors.h"
#include "rules/match.h"

namespace arena::app {
namespace {

// What the workers share: the next match to take, the finished count, and
// the first failure.
struct Shared {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable changed;
  int done = 0;
  int workers_running = 0;
  std::exception_ptr failure;
};

// Match `index` on the calling thread; match_done follows, played or failed.
Standings play_one(const TournamentPlan& plan, const TournamentHooks& hooks, int index) {
  try {
    GameConfig config = plan.game;
    config.seed = match_seed(plan.game.seed, index);
    Match match(config, hooks.make_seats(index, config.seed));
    Standings standings = match.run();
    if (hooks.match_done) hooks.match_done(index);
    return standings;
  } catch (...) {
    if (hooks.match_done) hooks.match_done(index);
    throw;
  }
}

// Under mpirun: every rank plays what rank 0 hands out, on plan.jobs
// threads; rank 0 gets each match's standings back and reports progress.
std::vector<Standings> play_distributed(const distributed::Distributor& distribute, const TournamentPlan& plan,
                                        const TournamentHooks& hooks) {
  std::vector<Standings> results(static_cast<std::size_t>(std::max(plan.matches, 0)));
  distributed::DistributedRun run;
  for (int i = 0; i < plan.matches; ++i) run.indices.push_back(i);
  run.threads = std::max(plan.jobs, 1);
  run.play = [&](int index) { return distributed::encode_standings(play_one(plan, hooks, index)); };
  int done = 0;
  run.record = [&](int index, std::string_view record) {
    if (index < 0 || index >= plan.matches) return;
    results[static_cast<std::size_t>(index)] = distributed::decode_standings(record);
    if (hooks.progress) hooks.progress(++done);
  };
  const distributed::DistributedOutcome outcome = distribute(run);
  if (!outcome.failure.empty()) throw SetupError(outcome.failure);
  if (outcome.interrupted) throw SetupError("interrupted after " + std::to_string(done) + " matches");
  return results;
}

void work(const TournamentPlan& plan, const TournamentHooks& hooks, std::vector<Standings>& results, Shared& shared) {
  for (;;) {
    const int index = shared.next.fetch_add(1);
    if (index >= plan.matches || shared.stop.load()) break;
    try {
      results[static_cast<std::size_t>(index)] = play_one(plan, hooks, index);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (!shared.failure) shared.failure = std::current_exception();
      shared.stop.store(true);
      break;
    }
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      ++shared.done;
    }
    shared.changed.notify_one();
  }
  {
    const std::lock_guard<std::mutex> hold(shared.lock);
    --shared.workers_running;
  }
  shared.changed.notify_one();
}

}  // namespace

std::uint64_t match_seed(std::uint64_t first, int index) { return first + static_cast<std::uint64_t>(index); }

std::vector<Standings> play_tournament(const TournamentPlan& plan, const TournamentHooks& hooks) {
  if (const distributed::Distributor& distribute = distributed::distributor()) {
    return play_distributed(distribute, plan, hooks);
  }
  std::vector<Standings> results(static_cast<std::size_t>(std::max(plan.matches, 0)));
  if (plan.matches <= 0) return results;
  const int jobs = std::clamp(plan.jobs, 1, plan.matches);
  Shared shared;
  shared.workers_running = jobs;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) workers.emplace_back(work, std::cref(plan), std::cref(hooks), std::ref(results), std::ref(shared));

  int reported = -1;
  std::unique_lock<std::mutex> held(shared.lock);
  for (;;) {
    shared.changed.wait(held, [&] { return shared.done != reported || shared.workers_running == 0; });
    if (shared.done != reported) {
      reported = shared.done;
      if (hooks.progress) {
        // Reported without the lock, so a slow terminal does not hold up the workers.
        held.unlock();
        hooks.progress(reported);
        held.lock();
      }
    }
    if (shared.workers_running == 0 && shared.done == reported) break;
  }
  held.unlock();
  for (std::thread& w : workers) w.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
  return results;
}

}  // namespace arena::app
