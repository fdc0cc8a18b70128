// What judging adds to a tournament, per match: the record made from the
// standings, its line written and flushed to the results file, its row in
// the table, and the statistics at the end (spread over the matches),
// against the match itself. Bot matches on the default board are the
// cheapest matches there are, so the ratio is the worst case; a library
// match costs several times more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "commands/tournament/match_record.h"
#include "commands/tournament/results_file.h"
#include "commands/tournament/tournament_statistics.h"
#include "commands/tournament/tournament_table.h"
#include "rules/bots.h"
#include "rules/match.h"
#include "rules/rng.h"

namespace {

const std::vector<std::string> kSeats = {"greedy", "random", "greedy", "idle"};
const std::vector<std::string> kPlayers = {"greedy", "random", "greedy", "idle"};

arena::Standings play(std::uint64_t seed) {
  arena::GameConfig config;
  config.seed = seed;
  std::vector<std::unique_ptr<arena::Seat>> seats;
  for (std::size_t k = 0; k < kSeats.size(); ++k)
    seats.push_back(arena::make_bot(kSeats[k], arena::derive_seed(seed, 1 + k)));
  return arena::Match(config, std::move(seats)).run();
}

void BM_BotMatch(benchmark::State& state) {
  std::uint64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(play(seed++));
}
BENCHMARK(BM_BotMatch)->Unit(benchmark::kMicrosecond);

// The record, its line in a results file (flushed), its row in the table.
void BM_RecordPerMatch(benchmark::State& state) {
  std::vector<arena::Standings> played;
  for (std::uint64_t seed = 1; seed <= 64; ++seed) played.push_back(play(seed));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "arena-records-bench.jsonl";
  {
    arena::app::ResultsWriter writer(file, arena::app::results_header("tournament", {}, {}));
    arena::app::TournamentTable table;
    int index = 0;
    for (auto _ : state) {
      const arena::app::MatchRecord record =
          arena::app::make_match_record(index, 1, index, 0, played[static_cast<std::size_t>(index % 64)], kPlayers);
      writer.write_line(arena::app::match_record_line(record));
      table.add(record);
      ++index;
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_RecordPerMatch)->Unit(benchmark::kMicrosecond);

// The record and its row alone, as a run without --results makes them.
void BM_RecordWithoutFile(benchmark::State& state) {
  std::vector<arena::Standings> played;
  for (std::uint64_t seed = 1; seed <= 64; ++seed) played.push_back(play(seed));
  arena::app::TournamentTable table;
  int index = 0;
  for (auto _ : state) {
    const arena::app::MatchRecord record =
        arena::app::make_match_record(index, 1, index, 0, played[static_cast<std::size_t>(index % 64)], kPlayers);
    table.add(record);
    ++index;
  }
}
BENCHMARK(BM_RecordWithoutFile)->Unit(benchmark::kMicrosecond);

// The statistics over 4096 records, per match.
void BM_StatisticsPerMatch(benchmark::State& state) {
  std::vector<arena::app::MatchRecord> records;
  const std::vector<std::string> players = {"a", "b", "c", "d"};
  for (std::size_t i = 0; i < 4096; ++i) {
    const int n = static_cast<int>(i);
    records.push_back(arena::app::make_match_record(
        n, 1, n / 4, n % 4, play(i % 64 + 1),
        {players[i % 4], players[(i + 1) % 4], players[(i + 2) % 4], players[(i + 3) % 4]}));
  }
  for (auto _ : state) benchmark::DoNotOptimize(arena::app::compute_statistics(records, players, true));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_StatisticsPerMatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
