#include "bench_session.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/trace.h"
#include "ia/host_api.h"

namespace ia_bench {
namespace {

std::int32_t current_side = 0;
std::map<std::pair<std::int32_t, Routine>, HostScript> scripts;

}  // namespace

std::string_view routine_name(Routine routine) {
  switch (routine) {
    case Routine::kTour:
      return "tour";
    case Routine::kParseMap:
      return "parse_map";
    case Routine::kDrawMap:
      return "draw_map";
    case Routine::kFuite:
      return "fuite";
    case Routine::kBonus:
      return "bonus";
    case Routine::kSimulBombe:
      return "simul_bombe";
  }
  return "?";
}

bool routine_from_name(std::string_view name, Routine& routine) {
  for (Routine r : kRoutines) {
    if (routine_name(r) == name) {
      routine = r;
      return true;
    }
  }
  return false;
}

void call_routine(Routine routine) {
  switch (routine) {
    case Routine::kTour:
      tour();
      break;
    case Routine::kParseMap:
      parse_map();
      break;
    case Routine::kDrawMap:
      draw_map();
      break;
    case Routine::kFuite:
      fuite();
      break;
    case Routine::kBonus:
      bonus();
      break;
    case Routine::kSimulBombe:
      simul_bombe();
      break;
  }
}

std::FILE* null_trace() {
  static std::FILE* sink = [] {
    std::FILE* f = std::fopen("/dev/null", "w");
    if (f == nullptr) throw std::runtime_error("cannot open /dev/null");
    return f;
  }();
  return sink;
}

const HostScript& prepare(std::int32_t side, Routine routine) {
  ia::trace::set_stream(null_trace());
  install_deterministic_random();
  if (side != current_side) {
    set_up_board(side);
    init_ptr_fonctions(host_table());
    init_ia();
    current_side = side;
  }
  init_ptr_fonctions(host_table());
  // The moves and the dump work on a refreshed mirror; tour refreshes it
  // itself. The attack's marks from an earlier measurement go away here.
  parse_map();
  run_library(routine);

  auto found = scripts.find({side, routine});
  if (found == scripts.end()) {
    HostScript script = HostScript::record([routine] { call_routine(routine); });
    // A second recording must match: every measured call repeats the same
    // host calls and trace bytes, so the floor stands for all of them.
    if (!(HostScript::record([routine] { call_routine(routine); }) == script)) {
      throw std::runtime_error("the routine does not repeat itself: " + std::string(routine_name(routine)));
    }
    found = scripts.emplace(std::make_pair(side, routine), std::move(script)).first;
  }
  return found->second;
}

}  // namespace ia_bench
