#include "commands/tournament/tournament_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#include <utility>

namespace arena::app {
namespace {

// What the workers share: the next match to take, the finished matches not
// yet handed over, and the first failure.
struct Shared {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<int, Standings>> finished;
  int workers_running = 0;
  std::exception_ptr failure;
};

void work(const TournamentPlan& plan, const std::vector<int>& indices, const TournamentHooks& hooks, Shared& shared) {
  for (;;) {
    if (shared.stop.load() || (hooks.stop_requested && hooks.stop_requested())) break;
    const std::size_t at = shared.next.fetch_add(1);
    if (at >= indices.size()) break;
    const int index = indices[at];
    Standings standings;
    try {
      GameConfig config = plan.game;
      config.seed = hooks.seed_of ? hooks.seed_of(index) : match_seed(plan.game.seed, index);
      Match match(config, hooks.make_seats(index, config.seed));
      const std::unique_ptr<MatchObserver> observer = hooks.make_observer ? hooks.make_observer(index) : nullptr;
      if (observer) match.add_observer(*observer);
      standings = match.run();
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
      shared.finished.emplace_back(index, std::move(standings));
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

void play_matches(const TournamentPlan& plan, const TournamentHooks& hooks) {
  std::vector<int> indices = plan.indices;
  if (indices.empty()) {
    indices.resize(static_cast<std::size_t>(std::max(plan.matches, 0)));
    std::iota(indices.begin(), indices.end(), 0);
  }
  if (indices.empty()) return;
  const int jobs = std::clamp(plan.jobs, 1, static_cast<int>(indices.size()));
  Shared shared;
  shared.workers_running = jobs;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back(work, std::cref(plan), std::cref(indices), std::cref(hooks), std::ref(shared));
  }

  int done = 0;
  std::unique_lock<std::mutex> held(shared.lock);
  for (;;) {
    shared.changed.wait(held, [&] { return !shared.finished.empty() || shared.workers_running == 0; });
    if (shared.finished.empty() && shared.workers_running == 0) break;
    std::deque<std::pair<int, Standings>> batch;
    batch.swap(shared.finished);
    // Handed over without the lock, so a slow file or terminal does not hold
    // up the workers.
    held.unlock();
    try {
      for (auto& [index, standings] : batch) {
        ++done;
        if (hooks.finished) hooks.finished(index, standings);
      }
      if (hooks.progress) hooks.progress(done);
    } catch (...) {
      held.lock();
      if (!shared.failure) shared.failure = std::current_exception();
      shared.stop.store(true);
      continue;
    }
    held.lock();
  }
  held.unlock();
  for (std::thread& w : workers) w.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
}

std::vector<Standings> play_tournament(const TournamentPlan& plan, const TournamentHooks& hooks) {
  std::vector<Standings> results(static_cast<std::size_t>(std::max(plan.matches, 0)));
  TournamentHooks collecting = hooks;
  collecting.finished = [&](int index, const Standings& standings) {
    results[static_cast<std::size_t>(index)] = standings;
    if (hooks.finished) hooks.finished(index, standings);
  };
  TournamentPlan all = plan;
  all.indices.clear();
  play_matches(all, collecting);
  return results;
}

}  // namespace arena::app
