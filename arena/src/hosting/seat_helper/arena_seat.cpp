// arena_seat: plays one library seat in a process of its own, for the arena
// (see hosting/isolated_library_seat.h), with its standard output and error
// going to the seat's trace file. Started as
//   arena_seat --pipes <read end> <write end>   one seat (Windows)
//   arena_seat --server <socket> <library> --sandboxed|--plain
//                                               a seat per request (Linux)
// Between the load and the library's first call each seat enters its
// sandbox (seat_helper/sandbox.h).
//   arena_seat --sandbox-report
// prints which sandbox layers this machine gives a seat.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "hosting/seat_helper/sandbox.h"
#include "hosting/seat_helper/seat_service.h"
#include "hosting/seat_server_protocol.h"

namespace {

int sandbox_report() {
  arena::seat::SandboxSettings settings;
  std::uint32_t layers = 0;
  try {
    layers = arena::seat::enter_sandbox(settings, -1);
  } catch (const std::runtime_error& e) {
    std::printf("%s\n", e.what());
  }
  std::printf("%s", arena::seat::describe_layers(layers).c_str());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  using arena::platform::PipeEnd;
  if (argc == 2 && std::string_view(argv[1]) == "--sandbox-report") return sandbox_report();
  if (argc == 5 && std::string_view(argv[1]) == "--server") {
    const std::optional<PipeEnd> socket = PipeEnd::from_text(argv[2]);
    const std::string_view mode = argv[4];
    if (!socket || (mode != arena::seat_server::kSandboxedSeats && mode != arena::seat_server::kPlainSeats)) {
      return arena::seat::kBadCommandLine;
    }
    return arena::seat::run_seat_server(static_cast<int>(socket->native()), argv[3],
                                        mode == arena::seat_server::kSandboxedSeats);
  }
  if (argc != 4 || std::string_view(argv[1]) != "--pipes") {
    std::fputs("arena_seat: started by the arena only: arena_seat --pipes <read end> <write end>\n", stderr);
    return arena::seat::kBadCommandLine;
  }
  std::optional<PipeEnd> from_arena = PipeEnd::from_text(argv[2]);
  std::optional<PipeEnd> to_arena = PipeEnd::from_text(argv[3]);
  if (!from_arena || !to_arena) return arena::seat::kBadCommandLine;
  return arena::seat::serve_seat(std::move(*from_arena), std::move(*to_arena), std::nullopt);
}
