// Prints every host call and trace line of a few turns of the player, for
// comparing two builds of it: a change made for speed must leave this
// output byte for byte as it was.
//
// Usage: ia_script_dump uniform|mixed SIDE TURNS
//   uniform: the board the benchmarks time;
//   mixed:   a board and host that vary every answer (see bench_host.h).
// Each turn runs tour, then each exported routine on its own.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench_session.h"
#include "host/trace.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ia_script_dump uniform|mixed SIDE TURNS\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  const int side = std::atoi(argv[2]);
  const int turns = std::atoi(argv[3]);
  if ((kind != "uniform" && kind != "mixed") || side < 16 || side % 8 != 0 || turns < 1) {
    std::fprintf(stderr, "usage: ia_script_dump uniform|mixed SIDE TURNS\n");
    return 2;
  }
  const bool mixed = kind == "mixed";
  if (mixed) {
    ia_bench::set_up_mixed_board(side);
  } else {
    ia_bench::set_up_board(side);
  }
  ia_bench::install_deterministic_random();
  ia::trace::set_stream(ia_bench::null_trace());
  init_ptr_fonctions(mixed ? ia_bench::mixed_host_table() : ia_bench::host_table());
  const auto init = ia_bench::HostScript::record([] { init_ia(); });
  init.print(stdout);
  for (int turn = 0; turn < turns; ++turn) {
    for (ia_bench::Routine routine : ia_bench::kRoutines) {
      std::printf("== turn %d: %.*s\n", turn, static_cast<int>(ia_bench::routine_name(routine).size()),
                  ia_bench::routine_name(routine).data());
      ia_bench::HostScript::record([routine] { ia_bench::call_routine(routine); }).print(stdout);
    }
  }
  return 0;
}
