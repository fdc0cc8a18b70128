// arena_seat: plays one library seat in a process of its own, for the arena
// (see hosting/isolated_library_seat.h). Started as
//   arena_seat --pipes <read end> <write end>
// with its standard output and error going to the seat's trace file. It
// loads a private copy of the library, then runs the calls the arena asks
// for until the arena says to quit or goes away. Between the load and the
// library's first call it enters its sandbox (seat_helper/sandbox.h).
//   arena_seat --sandbox-report
// prints which sandbox layers this machine gives a seat.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosting/library_seat.h"
#include "hosting/pipe_end.h"
#include "hosting/platform.h"
#include "hosting/seat_helper/child_port.h"
#include "hosting/seat_helper/sandbox.h"
#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_protocol.h"
#include "rules/errors.h"

namespace {

using arena::platform::PipeEnd;
using arena::protocol::Kind;
using arena::protocol::Message;

constexpr int kBadCommandLine = 2;
constexpr int kArenaGone = 3;

// Answers the arena's kLoad, entering the sandbox once the library is
// loaded; null when the library was refused (the arena was told why).
// `generator_seed` is set when the arena wants the library's generator
// reseeded after init_ia.
std::unique_ptr<arena::LibraryInstance> load(Message& message, PipeEnd& from_arena, PipeEnd& to_arena, bool& ok,
                                             arena::seat::SandboxSettings& sandbox,
                                             std::optional<unsigned int>& generator_seed) {
  std::uint64_t cap = 0;
  std::string library;
  std::string copy;
  std::int32_t sandboxed = 1;
  std::int32_t reseed = 0;
  std::int32_t seed = 0;
  ok = message.receive(from_arena) && message.kind() == Kind::kLoad;
  arena::protocol::PayloadReader reader(message.payload());
  ok = ok && reader.u64(cap) && reader.text(library) && reader.text(copy) && reader.u64(sandbox.memory_limit) &&
       reader.word(sandboxed) && reader.word(reseed) && reader.word(seed);
  if (!ok) return nullptr;
  sandbox.enabled = sandboxed != 0;
  std::unique_ptr<arena::LibraryInstance> instance;
  try {
    instance =
        std::make_unique<arena::LibraryInstance>(arena::protocol::text_path(library), arena::protocol::text_path(copy));
  } catch (const arena::SetupError& e) {
    message.start(Kind::kLoadFailed);
    message.put_text(e.what());
    ok = message.send(to_arena);
    return nullptr;
  }
  arena::seat::cap_file_size(cap);
  if (reseed != 0) generator_seed = static_cast<unsigned int>(seed);
  std::uint32_t layers = 0;
  try {
    layers = arena::seat::enter_sandbox(sandbox, to_arena.native());
  } catch (const std::runtime_error& e) {
    message.start(Kind::kLoadFailed);
    message.put_text(e.what());
    ok = message.send(to_arena);
    return nullptr;
  }
  message.start(Kind::kLoaded);
  message.put(static_cast<std::int32_t>(layers));
  ok = message.send(to_arena);
  return instance;
}

// The seat gives up with a reason the arena shows, then ends.
[[noreturn]] void forfeit(Message& message, PipeEnd& to_arena, const std::string& reason) {
  std::fflush(stdout);
  message.start(Kind::kForfeit);
  message.put_text(reason);
  message.send(to_arena);
  std::_Exit(arena::seat::kSandboxExitStatus);
}

std::int32_t start_library(arena::LibraryInstance& instance, arena::seat::ChildPort& port,
                           const std::optional<unsigned int>& generator_seed) {
  instance.init_ptr_fonctions(port.table());
  instance.init_ia();
  // After the library's own srand(time): the match seed decides its draws
  // (srand and rand make no system call the sandbox refuses).
  if (generator_seed) arena::platform::seed_library_generator(*generator_seed);
  return 0;
}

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
  if (argc == 2 && std::string_view(argv[1]) == "--sandbox-report") return sandbox_report();
  if (argc != 4 || std::string_view(argv[1]) != "--pipes") {
    std::fputs("arena_seat: started by the arena only: arena_seat --pipes <read end> <write end>\n", stderr);
    return kBadCommandLine;
  }
  std::optional<PipeEnd> from_arena = PipeEnd::from_text(argv[2]);
  std::optional<PipeEnd> to_arena = PipeEnd::from_text(argv[3]);
  if (!from_arena || !to_arena) return kBadCommandLine;
  arena::seat::prepare_process();

  Message message;
  bool ok = false;
  arena::seat::SandboxSettings sandbox;
  std::optional<unsigned int> generator_seed;
  const std::unique_ptr<arena::LibraryInstance> instance =
      load(message, *from_arena, *to_arena, ok, sandbox, generator_seed);
  if (instance == nullptr) return ok ? 0 : kArenaGone;
  const std::string out_of_memory = "memory limit of " + std::to_string(sandbox.memory_limit >> 20) + " MB reached";

  // From here on the sandbox may forbid what ending normally does (removing
  // the copy: the arena does it), so the process ends with _Exit.
  arena::seat::ChildPort port(*from_arena, *to_arena);
  while (message.receive(*from_arena)) {
    const Kind kind = message.kind();
    if (kind == Kind::kQuit) {
      std::fflush(stdout);
      std::_Exit(0);
    }
    if ((kind != Kind::kInit && kind != Kind::kTurn) || !port.take_snapshot(message.payload())) std::_Exit(kArenaGone);
    std::int32_t result = 0;
    // A library that asks for more than the memory limit gets std::bad_alloc
    // from new; one that ignores a null malloc crashes instead.
    try {
      result = kind == Kind::kInit ? start_library(*instance, port, generator_seed) : instance->tour();
    } catch (const std::bad_alloc&) {
      forfeit(message, *to_arena, out_of_memory);
    }
    // The trace holds each call's output whole once the arena hears back.
    std::fflush(stdout);
    message.start(Kind::kCallDone);
    message.put(result);
    if (!message.send(*to_arena)) std::_Exit(kArenaGone);
  }
  std::_Exit(0);
}
