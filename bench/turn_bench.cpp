// Time of the player's routines against their floors, on square boards of
// side 16, 64, 256 and 1024. Each routine has two benchmarks:
//   <routine>/library/<side>  the exported routine, playing the bench host;
//   <routine>/floor/<side>    the same host calls and trace lines replayed.
// After the usual table, a summary prints per routine and side the
// library's and the floor's CPU time per call, their ratio and the
// library's time per board cell.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_session.h"

namespace {

using ia_bench::Routine;

// These sides drive both the registration and the row order of the summary. A side added here gets
// a library and a floor benchmark for every routine.
constexpr std::int32_t kSides[] = {16, 64, 256, 1024};

// Produces names such as "tour/library/64". The summary finds its rows by rebuilding these same
// strings, so registration and lookup must both go through this function.
std::string benchmark_name(Routine routine, const char* mode, std::int32_t side) {
  return std::string(ia_bench::routine_name(routine)) + "/" + mode + "/" + std::to_string(side);
}

// Called after the timing loop, so setting the counters costs no measured time. "cells" is side
// squared, 4096 for side 64, and the summary divides by it to get time per cell.
void set_counters(benchmark::State& state, const ia_bench::HostScript& script, std::int32_t side) {
  state.counters["cells"] = static_cast<double>(side) * side;
  state.counters["host_calls"] = static_cast<double>(script.host_calls());
  state.counters["trace_bytes"] = static_cast<double>(script.trace_text().size());
}

void register_benchmarks() {
  for (std::int32_t side : kSides) {
    for (Routine routine : ia_bench::kRoutines) {
      benchmark::RegisterBenchmark(benchmark_name(routine, "library", side).c_str(), [routine,
                                                                                      side](benchmark::State& state) {
        // prepare runs before the timed loop, so setting up the board and the script is not timed;
        // only the loop body is.
        const auto& script = ia_bench::prepare(side, routine);
        for (auto _ : state) ia_bench::run_library(routine);
        set_counters(state, script, side);
      })->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(benchmark_name(routine, "floor", side).c_str(), [routine,
                                                                                    side](benchmark::State& state) {
        const auto& script = ia_bench::prepare(side, routine);
        // Replays the script that prepare returned for this same routine and side, which makes it
        // the floor for the library benchmark of the same name.
        for (auto _ : state) ia_bench::run_floor(script);
        set_counters(state, script, side);
      })->Unit(benchmark::kMicrosecond);
    }
  }
}

// The console table, then the library-against-floor summary. With
// repetitions the summary uses the medians.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps one entry per run name. An iteration run fills its entry only until a median for that
  // name has arrived; from then on the median stands. With three repetitions, the three iteration
  // runs overwrite one another, then the median replaces them.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        Entry& entry = entries_[run.run_name.str()];
        if (median || !entry.from_median) {
          // The adjusted CPU time is per iteration and in the run's unit, here microseconds.
          // Dividing by the unit's multiplier gives seconds, so 250 us becomes 0.00025 s.
          entry.seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
          entry.from_median = median;
          const auto cells = run.counters.find("cells");
          // A run without a "cells" counter stores 0, and the summary then prints 0 instead of
          // dividing by it.
          entry.cells = cells == run.counters.end() ? 0 : cells->second.value;
        }
      }
    }
  }

  // Runs once after all benchmarks. Rows come in kSides order, then kRoutines order. A pair with
  // either half absent is skipped, for example when a filter ran only one of the two.
  void Finalize() override {
    std::ostream& out = GetOutputStream();
    out << "\nLibrary against floor (CPU time per call)\n"
        << std::left << std::setw(13) << "routine" << std::right << std::setw(6) << "side" << std::setw(14)
        << "library us" << std::setw(14) << "floor us" << std::setw(8) << "ratio" << std::setw(16) << "library ns/cell"
        << "\n";
    for (std::int32_t side : kSides) {
      for (Routine routine : ia_bench::kRoutines) {
        const auto library = entries_.find(benchmark_name(routine, "library", side));
        const auto floor = entries_.find(benchmark_name(routine, "floor", side));
        if (library == entries_.end() || floor == entries_.end()) continue;
        const double lib = library->second.seconds;
        const double flo = floor->second.seconds;
        // With a library time of 12.5 us and a floor of 10 us, the ratio is 1.25. On side 64 that
        // is 12500 ns / 4096 cells, about 3.05 ns per cell. A zero floor prints a ratio of 0.
        out << std::left << std::setw(13) << ia_bench::routine_name(routine) << std::right << std::setw(6) << side
            << std::fixed << std::setprecision(2) << std::setw(14) << lib * 1e6 << std::setw(14) << flo * 1e6
            << std::setw(8) << (flo > 0 ? lib / flo : 0.0) << std::setw(16)
            << (library->second.cells > 0 ? lib * 1e9 / library->second.cells : 0.0) << "\n";
      }
    }
    out.flush();
    ConsoleReporter::Finalize();
  }

 private:
  struct Entry {
    double seconds = 0;
    double cells = 0;
    bool from_median = false;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; anything left over is reported, and the
  // program exits with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  // The custom reporter prints the usual console table run by run, then the summary from Finalize.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
