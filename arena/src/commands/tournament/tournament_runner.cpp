#include "commands/tournament/tournament_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <string_view>
#include <thread>
#include <utility>

#include "commands/distributed/distribution.h"
#include "commands/distributed/standings_codec.h"
#include "rules/errors.h"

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

// Match `index` on the calling thread; match_done follows, played or failed.
Standings play_one(const TournamentPlan& plan, const TournamentHooks& hooks, int index) {
  try {
    GameConfig config = plan.game;
    config.seed = hooks.seed_of ? hooks.seed_of(index) : match_seed(plan.game.seed, index);
    Standings standings;
    {
      // The seats end with the match, before match_done: on Windows a seat
      // process that still holds its trace file open keeps it from removal.
      Match match(config, hooks.make_seats(index, config.seed));
      const std::unique_ptr<MatchObserver> observer = hooks.make_observer ? hooks.make_observer(index) : nullptr;
      if (observer) match.add_observer(*observer);
      standings = match.run();
    }
    if (hooks.match_done) hooks.match_done(index);
    return standings;
  } catch (...) {
    if (hooks.match_done) hooks.match_done(index);
    throw;
  }
}

// Under mpirun: every rank plays what rank 0 hands out, on plan.jobs
// threads; rank 0 gets each match's standings back and hands them to
// hooks.finished. Worker ranks get no indices and call no finished hook.
void play_distributed(const distributed::Distributor& distribute, const TournamentPlan& plan,
                      const std::vector<int>& indices, const TournamentHooks& hooks) {
  distributed::DistributedRun run;
  run.indices = indices;
  run.threads = std::max(plan.jobs, 1);
  run.play = [&](int index) { return distributed::encode_standings(play_one(plan, hooks, index)); };
  int done = 0;
  run.record = [&](int index, std::string_view record) {
    const Standings standings = distributed::decode_standings(record);
    ++done;
    if (hooks.finished) hooks.finished(index, standings);
    if (hooks.progress) hooks.progress(done);
  };
  if (hooks.stop_requested) run.should_stop = [&] { return hooks.stop_requested(); };
  const distributed::DistributedOutcome outcome = distribute(run);
  if (!outcome.failure.empty()) throw SetupError(outcome.failure);
  if (outcome.interrupted) throw SetupError("interrupted after " + std::to_string(done) + " matches");
}

void work(const TournamentPlan& plan, const std::vector<int>& indices, const TournamentHooks& hooks, Shared& shared) {
  for (;;) {
    if (shared.stop.load() || (hooks.stop_requested && hooks.stop_requested())) break;
    const std::size_t at = shared.next.fetch_add(1);
    if (at >= indices.size()) break;
    const int index = indices[at];
    Standings standings;
    try {
      standings = play_one(plan, hooks, index);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (!shared.failure) shared.failure = std::current_exception();
      shared.stop.store(true);
      break;
    }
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
  // Every rank joins the distributed run, even with nothing to hand out:
  // rank 0 must still tell the others to stop.
  if (const distributed::Distributor& distribute = distributed::distributor()) {
    if (distributed::is_worker_rank()) indices.clear();
    play_distributed(distribute, plan, indices, hooks);
    return;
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
