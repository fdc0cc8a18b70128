// arena_seat: plays one library seat in a process of its own, for the arena
// (see hosting/isolated_library_seat.h). Started as
//   arena_seat --pipes <read end> <write end>
// with its standard output and error going to the seat's trace file. It
// loads a private copy of the library, then runs the calls the arena asks
// for until the arena says to quit or goes away.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosting/library_seat.h"
#include "hosting/pipe_end.h"
#include "hosting/platform.h"
#include "hosting/seat_helper/child_port.h"
#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_protocol.h"
#include "rules/errors.h"

namespace {

using arena::platform::PipeEnd;
using arena::protocol::Kind;
using arena::protocol::Message;

constexpr int kBadCommandLine = 2;
constexpr int kArenaGone = 3;

// Answers the arena's kLoad; null when the library was refused (the arena
// was told why). `generator_seed` is set when the arena wants the library's
// generator reseeded after init_ia.
std::unique_ptr<arena::LibraryInstance> load(Message& message, PipeEnd& from_arena, PipeEnd& to_arena, bool& ok,
                                             std::optional<unsigned int>& generator_seed) {
  std::uint64_t cap = 0;
  std::string library;
  std::string copy;
  std::int32_t reseed = 0;
  std::int32_t seed = 0;
  ok = message.receive(from_arena) && message.kind() == Kind::kLoad;
  arena::protocol::PayloadReader reader(message.payload());
  ok = ok && reader.u64(cap) && reader.text(library) && reader.text(copy) && reader.word(reseed) && reader.word(seed);
  if (!ok) return nullptr;
  std::unique_ptr<arena::LibraryInstance> instance;
  try {
    instance = std::make_unique<arena::LibraryInstance>(arena::protocol::text_path(library),
                                                        arena::protocol::text_path(copy));
  } catch (const arena::SetupError& e) {
    message.start(Kind::kLoadFailed);
    message.put_text(e.what());
    ok = message.send(to_arena);
    return nullptr;
  }
  arena::seat::cap_file_size(cap);
  if (reseed != 0) generator_seed = static_cast<unsigned int>(seed);
  message.start(Kind::kLoaded);
  ok = message.send(to_arena);
  return instance;
}

}  // namespace

int main(int argc, char** argv) {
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
  std::optional<unsigned int> generator_seed;
  const std::unique_ptr<arena::LibraryInstance> instance = load(message, *from_arena, *to_arena, ok, generator_seed);
  if (instance == nullptr) return ok ? 0 : kArenaGone;

  arena::seat::ChildPort port(*from_arena, *to_arena);
  while (message.receive(*from_arena)) {
    const Kind kind = message.kind();
    if (kind == Kind::kQuit) return 0;
    if ((kind != Kind::kInit && kind != Kind::kTurn) || !port.take_snapshot(message.payload())) return kArenaGone;
    std::uint64_t ns = 0;
    std::int32_t result = 0;
    if (kind == Kind::kInit) {
      instance->init_ptr_fonctions(port.table());
      instance->init_ia();
      // After the library's own srand(time): the match seed decides its draws.
      if (generator_seed) arena::platform::seed_library_generator(*generator_seed);
    } else {
      const auto begin = std::chrono::steady_clock::now();
      result = instance->tour();
      const auto end = std::chrono::steady_clock::now();
      ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count());
    }
    // The trace holds each call's output whole once the arena hears back.
    std::fflush(stdout);
    message.start(Kind::kCallDone);
    message.put_u64(ns);
    message.put(result);
    if (!message.send(*to_arena)) return kArenaGone;
  }
  return 0;
}
