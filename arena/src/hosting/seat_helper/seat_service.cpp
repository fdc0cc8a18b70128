#include "hosting/seat_helper/seat_service.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "hosting/library_seat.h"
#include "hosting/seat_helper/child_port.h"
#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_protocol.h"
#include "rules/errors.h"

namespace arena::seat {
namespace {

using platform::PipeEnd;
using platform::SharedChannel;
using protocol::Kind;
using protocol::Message;

// Answers the arena's kLoad; null when the library was refused (the arena
// was told why) or the channel is missing.
std::unique_ptr<LibraryInstance> load(Message& message, PipeEnd& from_arena, PipeEnd& to_arena,
                                      std::optional<SharedChannel>& channel, Preloaded& preloaded, bool& ok) {
  std::uint64_t cap = 0;
  std::string library;
  std::string copy;
  std::string channel_text;
  ok = message.receive(from_arena) && message.kind() == Kind::kLoad;
  protocol::PayloadReader reader(message.payload());
  ok = ok && reader.u64(cap) && reader.text(library) && reader.text(copy) && reader.text(channel_text);
  if (ok && !channel) channel = SharedChannel::open(channel_text);
  if (!ok || !channel) {
    ok = false;
    return nullptr;
  }
  std::unique_ptr<LibraryInstance> instance;
  std::error_code ignored;
  try {
    if (preloaded.instance && copy.empty() &&
        std::filesystem::absolute(protocol::text_path(library), ignored) == preloaded.file) {
      instance = std::move(preloaded.instance);
    } else {
      instance = std::make_unique<LibraryInstance>(protocol::text_path(library),
                                                   copy.empty() ? std::filesystem::path() : protocol::text_path(copy));
    }
  } catch (const SetupError& e) {
    message.start(Kind::kLoadFailed);
    message.put_text(e.what());
    ok = message.send(to_arena);
    return nullptr;
  }
  cap_file_size(cap);
  message.start(Kind::kLoaded);
  ok = message.send(to_arena);
  return instance;
}

}  // namespace

int serve_seat(PipeEnd from_arena, PipeEnd to_arena, std::optional<SharedChannel> channel, Preloaded preloaded) {
  prepare_process();
  Message message;
  bool ok = false;
  std::unique_ptr<LibraryInstance> loaded = load(message, from_arena, to_arena, channel, preloaded, ok);
  if (loaded == nullptr) return ok ? 0 : kArenaGone;
  // Never unloaded: the process ends with the seat, and the exit runs the
  // library's finalizers as an unload would, without its cost.
  static LibraryInstance* const instance = loaded.release();  // held: no leak to report
  // From here on the pipes only tell whether the arena is still there.
  if (!platform::make_nonblocking(from_arena)) return kArenaGone;

  ChildPort port(*channel);
  const auto forever = SharedChannel::Clock::time_point::max();
  while (channel->receive(message, forever, from_arena.native()) == SharedChannel::Received::kMessage) {
    const Kind kind = message.kind();
    if (kind == Kind::kQuit) return 0;
    if ((kind != Kind::kInit && kind != Kind::kTurn) || !port.begin_call(message.payload())) return kArenaGone;
    std::uint64_t ns = 0;
    std::int32_t result = 0;
    if (kind == Kind::kInit) {
      instance->init_ptr_fonctions(port.table());
      instance->init_ia();
    } else {
      const auto begin = std::chrono::steady_clock::now();
      result = instance->tour();
      const auto end = std::chrono::steady_clock::now();
      ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - begin).count());
    }
    // The trace holds each call's output whole once the arena hears back.
    std::fflush(stdout);
    port.end_call(ns, result);
  }
  return kArenaGone;
}

}  // namespace arena::seat
