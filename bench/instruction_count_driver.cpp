// Runs one measured call of a routine, of the library or of its floor, for
// callgrind to count. Everything before (board, world, warm-up call, floor
// recording) runs outside the counted function:
//
//   valgrind --tool=callgrind --collect-atstart=no
//            --toggle-collect=ia_bench_measured_call
//            ia_instruction_count_driver library tour 64
//
// Usage: ia_instruction_count_driver library|floor ROUTINE SIDE [CALLS]
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_session.h"

namespace {

// The counted function: callgrind collects from its entry to its return.
extern "C" __attribute__((noinline)) void ia_bench_measured_call(bool floor, ia_bench::Routine routine,
                                                                 const ia_bench::HostScript& script, int calls) {
  for (int i = 0; i < calls; ++i) {
    if (floor) {
      ia_bench::run_floor(script);
    } else {
      ia_bench::run_library(routine);
    }
  }
  __asm__ volatile("" ::: "memory");  // keeps the call from being folded away
}

int usage() {
  std::fprintf(stderr, "usage: ia_instruction_count_driver library|floor ROUTINE SIDE [CALLS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return usage();
  const std::string_view mode = argv[1];
  if (mode != "library" && mode != "floor") return usage();
  ia_bench::Routine routine;
  if (!ia_bench::routine_from_name(argv[2], routine)) return usage();
  const int side = std::atoi(argv[3]);
  const int calls = argc == 5 ? std::atoi(argv[4]) : 1;
  if (side < 16 || side % 8 != 0 || calls < 1) return usage();

  const ia_bench::HostScript& script = ia_bench::prepare(side, routine);
  ia_bench_measured_call(mode == "floor", routine, script, calls);
  std::fflush(ia_bench::null_trace());
  std::printf("%s %.*s %d: %zu host calls, %zu trace lines, %zu trace bytes per call\n", argv[1],
              static_cast<int>(ia_bench::routine_name(routine).size()), ia_bench::routine_name(routine).data(), side,
              script.host_calls(), script.trace_lines(), script.trace_text().size());
  return 0;
}
