#include "hosting/isolated_library_seat.h"

#include <cstdio>
#include <system_error>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "hosting/seat_launcher.h"
#include "rules/errors.h"

namespace arena {
namespace {

namespace fs = std::filesystem;
using protocol::Kind;

// How long a child that was asked to end, or whose pipe closed, gets to end
// by itself before it is killed.
constexpr std::chrono::milliseconds kEndGrace{2000};

std::string seconds_text(std::chrono::milliseconds limit) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g s", static_cast<double>(limit.count()) / 1000.0);
  return buffer;
}

std::string size_text(std::uint64_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

fs::path default_seat_helper() { return platform::executable_directory() / platform::seat_helper_file_name(); }

IsolatedLibrarySeat::IsolatedLibrarySeat(const fs::path& library, const fs::path& trace_file, const fs::path& helper,
                                         IsolationLimits limits)
    : library_(library), limits_(limits) {
  std::error_code error;
  if (!fs::is_regular_file(helper, error)) {
    throw SetupError("the seat helper '" + helper.string() +
                     "' was not found; build the arena_seat target, or play the libraries in the arena's process "
                     "(--in-process)");
  }
  channel_ = platform::SharedChannel::create();
  trace_ = std::make_unique<platform::ChildOutputFile>(trace_file);
  child_ = platform::start_seat_process(helper, *trace_, *channel_);
  running_ = true;
  watchdog_ = std::make_unique<Watchdog>([child = child_.get()] { child->kill(); },
                                         [trace = trace_.get()] { return trace->size(); }, limits_.trace_cap,
                                         cap_reason());
  load();
}

IsolatedLibrarySeat::~IsolatedLibrarySeat() {
  if (!running_) return;
  out_.start(Kind::kQuit);
  channel_->send(out_);
  child_->wait(kEndGrace);
}

void IsolatedLibrarySeat::load() {
  const std::string shown = "'" + library_.string() + "'";
  watchdog_->arm(limits_.load_limit, "did not load it within " + seconds_text(limits_.load_limit));
  out_.start(Kind::kLoad);
  out_.put_u64(limits_.trace_cap);
  out_.put_text(protocol::path_text(library_));
  out_.put_text({});  // no copy: the seat is alone in its process
  out_.put_text(channel_->share_with(child_->native_process()));
  const bool answered = out_.send(child_->to_child()) && in_.receive(child_->from_child());
  const std::optional<std::string> verdict = watchdog_->disarm();
  if (verdict || !answered) {
    running_ = false;
    throw SetupError("cannot load library " + shown + ": the seat process " +
                     (verdict ? *verdict : child_->wait(kEndGrace).text()));
  }
  if (in_.kind() == Kind::kLoadFailed) {
    running_ = false;
    std::string why;
    protocol::PayloadReader(in_.payload()).text(why);
    throw SetupError(why);
  }
  if (in_.kind() != Kind::kLoaded || !platform::make_nonblocking(child_->from_child())) {
    running_ = false;
    throw SetupError("cannot load library " + shown + ": the seat process broke the protocol");
  }
}

std::string IsolatedLibrarySeat::label() const { return "ai:" + library_.filename().string(); }

void IsolatedLibrarySeat::start(PlayerPort& port) { call(Kind::kInit, port); }

std::optional<std::chrono::nanoseconds> IsolatedLibrarySeat::play_turn(PlayerPort& port) {
  const std::optional<std::uint64_t> ns = call(Kind::kTurn, port);
  if (!ns) return std::nullopt;
  return std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(*ns));
}

std::optional<std::uint64_t> IsolatedLibrarySeat::call(Kind request, PlayerPort& port) {
  if (!running_) return std::nullopt;
  const std::string late_reason = "no answer within " + seconds_text(limits_.turn_limit);
  watchdog_->arm(limits_.turn_limit, late_reason);
  // The watchdog stops the child at the limit; this bound holds even if it
  // were late.
  const auto deadline = platform::SharedChannel::Clock::now() + limits_.turn_limit + kEndGrace;
  const platform::PipeEnd::Native peer = platform::seat_liveness(*child_);
  out_.start(request);
  bool ok = send_snapshot(port);
  bool broken = false;
  bool late = false;
  std::optional<std::uint64_t> done;
  while (ok && !done) {
    const platform::SharedChannel::Received got = channel_->receive(in_, deadline, peer);
    ok = got == platform::SharedChannel::Received::kMessage;
    late = got == platform::SharedChannel::Received::kTimedOut;
    broken = got == platform::SharedChannel::Received::kBroken;
    if (!ok) break;
    if (in_.kind() == Kind::kAction) {
      ok = answer_action(port, broken);
    } else if (in_.kind() == Kind::kCallDone) {
      std::uint64_t ns = 0;
      if (protocol::PayloadReader(in_.payload()).u64(ns)) {
        done = ns;
      } else {
        broken = true;
        ok = false;
      }
    } else {
      broken = true;
      ok = false;
    }
  }
  const std::optional<std::string> verdict = watchdog_->disarm();
  if (verdict) {
    give_up(*verdict);
  } else if (late) {
    give_up(late_reason);
  } else if (broken) {
    give_up("broke the seat protocol");
  } else if (!ok) {
    const platform::ChildExit ended = child_->wait(kEndGrace);
    give_up(ended.passed_file_size_cap ? cap_reason() : ended.text());
  } else if (trace_->size() >= limits_.trace_cap) {
    give_up(cap_reason());
  } else {
    return done;
  }
  return std::nullopt;
}

bool IsolatedLibrarySeat::send_snapshot(PlayerPort& port) {
  snapshot_.capture(port);
  snapshot_.append_words(out_.words());
  return channel_->send(out_);
}

bool IsolatedLibrarySeat::answer_action(PlayerPort& port, bool& broken) {
  protocol::PayloadReader reader(in_.payload());
  std::int32_t action = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (!reader.word(action) || !reader.word(x) || !reader.word(y)) {
    broken = true;
    return false;
  }
  std::int32_t result = 0;
  if (action == static_cast<std::int32_t>(protocol::Action::kMove)) {
    result = port.aller_xy(x, y);
  } else if (action == static_cast<std::int32_t>(protocol::Action::kDrop)) {
    result = port.poser_bombe();
  } else {
    broken = true;
    return false;
  }
  out_.start(Kind::kActionResult);
  out_.put(result);
  return send_snapshot(port);
}

void IsolatedLibrarySeat::give_up(std::string reason) {
  running_ = false;
  child_->kill();
  child_->wait(kEndGrace);
  forfeit(std::move(reason));
}

std::string IsolatedLibrarySeat::cap_reason() const { return "trace passed the " + size_text(limits_.trace_cap) + " cap"; }

}  // namespace arena
