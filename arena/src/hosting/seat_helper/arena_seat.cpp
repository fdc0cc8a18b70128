// arena_seat: plays one library seat in a process of its own, for the arena
// (see hosting/isolated_library_seat.h). Started as
//   arena_seat --pipes <read end> <write end>
// with its standard output and error going to the seat's trace file. It
// loads a private copy of the library, then runs the calls the arena asks
// for until the arena says to quit or goes away.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "hosting/library_seat.h"
#include "hosting/pipe_end.h"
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
// was told why).
std::unique_ptr<arena::LibraryInstance> load(Message& message, PipeEnd& from_arena, PipeEnd& to_arena, bool& ok) {
  std::uint64_t cap = 0;
  std::string library;
  std::string copy;
  ok = message.receive(from_arena) && message.kind() == Kind::kLoad;
  arena::protocol::PayloadReader reader(message.payload());
  ok = ok && reader.u64(cap) && reader.text(library) && reader.text(copy);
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
  const std::unique_ptr<arena::LibraryInstance> instance = load(message, *from_arena, *to_arena, ok);
  if (instance == nullptr) return ok ? 0 : kArenaGone;

  arena::seat::ChildPort port(*from_arena, *to_arena);
  while (message.receive(*from_arena)) {
    const Kind kind = message.kind();
    if (kind == Kind::kQuit) return 0;
    if ((kind != Kind::kInit && kind != Kind::kTurn) || !port.take_snapshot(message.payload())) return kArenaGone;
    std::int32_t result = 0;
    if (kind == Kind::kInit) {
      instance->init_ptr_fonctions(port.table());
      instance->init_ia();
    } else {
      result = instance->tour();
    }
    // The trace holds each call's output whole once the arena hears back.
    std::fflush(stdout);
    message.start(Kind::kCallDone);
    message.put(result);
    if (!message.send(*to_arena)) return kArenaGone;
  }
  return 0;
}
