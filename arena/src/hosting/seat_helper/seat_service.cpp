#include "hosting/seat_helper/seat_service.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "hosting/seat_helper/child_port.h"
#include "hosting/seat_helper/sandbox.h"
#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_protocol.h"
#include "rules/errors.h"

namespace arena::seat {
namespace {

using platform::PipeEnd;
using platform::SharedChannel;
using protocol::Kind;
using protocol::Message;

struct LoadSettings {
  SandboxSettings sandbox;
  std::optional<unsigned int> generator_seed;  // reseed the library's generator after init_ia
};

// Answers the arena's kLoad, entering the sandbox once the library is
// loaded; null when the library was refused (the arena was told why) or the
// channel is missing.
std::unique_ptr<LibraryInstance> load(Message& message, PipeEnd& from_arena, PipeEnd& to_arena,
                                      std::optional<SharedChannel>& channel, Preloaded& preloaded,
                                      LoadSettings& settings, bool& ok) {
  std::uint64_t cap = 0;
  std::string library;
  std::string copy;
  std::string channel_text;
  std::int32_t sandboxed = 1;
  std::int32_t reseed = 0;
  std::int32_t seed = 0;
  ok = message.receive(from_arena) && message.kind() == Kind::kLoad;
  protocol::PayloadReader reader(message.payload());
  ok = ok && reader.u64(cap) && reader.text(library) && reader.text(copy) && reader.text(channel_text) &&
       reader.u64(settings.sandbox.memory_limit) && reader.word(sandboxed) && reader.word(reseed) && reader.word(seed);
  if (ok && !channel) channel = SharedChannel::open(channel_text);
  if (!ok || !channel) {
    ok = false;
    return nullptr;
  }
  settings.sandbox.enabled = sandboxed != 0;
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
  if (reseed != 0) settings.generator_seed = static_cast<unsigned int>(seed);
  // From here on the pipe from the arena only tells whether the arena is
  // still there (SharedChannel), read without blocking; fcntl is no call
  // the sandbox allows.
  if (!platform::make_nonblocking(from_arena)) {
    ok = false;
    return nullptr;
  }
  std::uint32_t layers = 0;
  try {
    layers = enter_sandbox(settings.sandbox, to_arena.native());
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

// The seat gives up with a reason the arena shows (on its pipe), then ends.
[[noreturn]] void forfeit(Message& message, PipeEnd& to_arena, const std::string& reason) {
  std::fflush(stdout);
  message.start(Kind::kForfeit);
  message.put_text(reason);
  message.send(to_arena);
  std::_Exit(kSandboxExitStatus);
}

}  // namespace

// From the sandbox on, ending normally may do what it forbids (exit
// handlers), so the process ends with _Exit, its output flushed.
int serve_seat(PipeEnd from_arena, PipeEnd to_arena, std::optional<SharedChannel> channel, Preloaded preloaded) {
  prepare_process();
  Message message;
  bool ok = false;
  LoadSettings settings;
  const std::unique_ptr<LibraryInstance> instance =
      load(message, from_arena, to_arena, channel, preloaded, settings, ok);
  if (instance == nullptr) return ok ? 0 : kArenaGone;
  const std::string out_of_memory =
      "memory limit of " + std::to_string(settings.sandbox.memory_limit >> 20) + " MB reached";
  ChildPort port(*channel);
  const auto forever = SharedChannel::Clock::time_point::max();
  while (channel->receive(message, forever, from_arena.native()) == SharedChannel::Received::kMessage) {
    const Kind kind = message.kind();
    if (kind == Kind::kQuit) break;
    if ((kind != Kind::kInit && kind != Kind::kTurn) || !port.begin_call(kind, message.payload()))
      std::_Exit(kArenaGone);
    std::int32_t result = 0;
    // A library that asks for more than the memory limit gets std::bad_alloc
    // from new; one that ignores a null malloc crashes instead.
    try {
      if (kind == Kind::kInit) {
        instance->init_ptr_fonctions(port.table());
        instance->init_ia();
        // After the library's own srand(time): the match seed decides its
        // draws (srand and rand make no system call the sandbox refuses).
        if (settings.generator_seed) platform::seed_library_generator(*settings.generator_seed);
      } else {
        result = instance->tour();
      }
    } catch (const std::bad_alloc&) {
      forfeit(message, to_arena, out_of_memory);
    }
    // The trace holds each call's output whole once the arena hears back.
    std::fflush(stdout);
    port.end_call(result);
  }
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace arena::seat
