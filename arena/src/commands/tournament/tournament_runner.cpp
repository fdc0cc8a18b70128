#include "commands/tournament/tournament_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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

void work(const TournamentPlan& plan, const TournamentHooks& hooks, std::vector<Standings>& results, Shared& shared) {
  for (;;) {
    const int index = shared.next.fetch_add(1);
    if (index >= plan.matches || shared.stop.load()) break;
    try {
      GameConfig config = plan.game;
      config.seed = match_seed(plan.game.seed, index);
      Match match(config, hooks.make_seats(index, config.seed));
      results[static_cast<std::size_t>(index)] = match.run();
    } catch (...) {
      if (hooks.match_done) hooks.match_done(index);
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (!shared.failure) shared.failure = std::current_exception();
      shared.stop.store(true);
      break;
    }
    if (hooks.match_done) hooks.match_done(index);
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
