#include "hosting/isolated_library_seat.h"

#include <cstdio>
#include <system_error>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "hosting/seat_launcher.h"
#include "hosting/services.h"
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
    : library_(library), limits_(limits), late_reason_("no answer within " + seconds_text(limits.turn_limit)) {
  std::error_code error;
  if (!fs::is_regular_file(helper, error)) {
    throw SetupError("the seat helper '" + helper.string() +
                     "' was not found; build the arena_seat target, or play the libraries in the arena's process "
                     "(--in-process)");
  }
  channel_ = platform::SharedChannel::create();
  trace_ = std::make_unique<platform::ChildOutputFile>(trace_file);
  child_ = platform::start_seat_process(helper, library, *trace_, *channel_);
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
  // Built by appends: g++ 12 at -O3 misreads "'" + string as an overlapping copy (-Wrestrict).
  std::string shown = "'";
  shown += library_.string();
  shown += "'";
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
  using Received = platform::SharedChannel::Received;
  watchdog_->arm(limits_.turn_limit, late_reason_);
  // The watchdog stops the child at the limit; this bound holds even if it
  // were late.
  const auto deadline = platform::SharedChannel::Clock::now() + limits_.turn_limit + kEndGrace;
  out_.start(request);
  out_.put(port.player());
  port.game().save_turn_state(out_.words());
  const Received got =
      channel_->send(out_) ? channel_->receive(in_, deadline, platform::seat_liveness(*child_)) : Received::kBroken;
  const std::optional<std::string> verdict = watchdog_->disarm();
  std::optional<std::uint64_t> done;
  bool broken = got == Received::kBroken;
  if (got == Received::kMessage) {
    protocol::PayloadReader reader(in_.payload());
    std::uint64_t ns = 0;
    std::int32_t result = 0;
    if (in_.kind() == Kind::kCallDone && reader.u64(ns) && reader.word(result) && play_journal(port, reader.rest(), true)) {
      done = ns;
    } else {
      broken = true;
    }
  }
  if (verdict) {
    give_up(*verdict, &port);
  } else if (got == Received::kTimedOut) {
    give_up(late_reason_, &port);
  } else if (broken) {
    give_up("broke the seat protocol", nullptr);
  } else if (got == Received::kPeerGone) {
    const platform::ChildExit ended = child_->wait(kEndGrace);
    give_up(ended.passed_file_size_cap ? cap_reason() : ended.text(), &port);
  } else if (trace_->size() >= limits_.trace_cap) {
    give_up(cap_reason(), nullptr);
  } else {
    return done;
  }
  return std::nullopt;
}

// The journal's count, then its entries; each action must answer 1 on the
// real game as it did on the child's copy. A journal must be whole only
// when the call ended.
bool IsolatedLibrarySeat::play_journal(PlayerPort& port, std::span<const std::int32_t> words, bool whole) {
  if (words.empty() || words[0] < 0) return false;
  const auto count = static_cast<std::size_t>(words[0]);
  const std::size_t available = (words.size() - 1) / protocol::kJournalEntryWords;
  if (whole ? words.size() != 1 + count * protocol::kJournalEntryWords : count > available) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t* entry = &words[1 + i * protocol::kJournalEntryWords];
    std::int32_t result = 0;
    if (!is_action(entry[0]) || !services::call(port, entry[0], entry[1], entry[2], result) || result != 1) return false;
  }
  return true;
}

// What a child that did not finish its call did before: its journal in the
// shared frame, read once the child is gone.
void IsolatedLibrarySeat::play_unfinished_journal(PlayerPort& port) {
  const std::span<std::int32_t> frame = channel_->frame();
  if (frame[0] != static_cast<std::int32_t>(Kind::kCallDone)) return;
  const std::size_t at = 2 + protocol::kJournalAt;
  const std::size_t room = (frame.size() - at - 1) / protocol::kJournalEntryWords;
  const std::int32_t count = frame[at];
  if (count < 0 || static_cast<std::size_t>(count) > room) return;
  const std::size_t size = 1 + static_cast<std::size_t>(count) * protocol::kJournalEntryWords;
  const std::vector<std::int32_t> journal(frame.begin() + static_cast<std::ptrdiff_t>(at),
                                          frame.begin() + static_cast<std::ptrdiff_t>(at + size));
  play_journal(port, journal, true);
}

void IsolatedLibrarySeat::give_up(std::string reason, PlayerPort* unfinished_call) {
  running_ = false;
  child_->kill();
  child_->wait(kEndGrace);
  if (unfinished_call != nullptr) play_unfinished_journal(*unfinished_call);
  forfeit(std::move(reason));
}

std::string IsolatedLibrarySeat::cap_reason() const { return "trace passed the " + size_text(limits_.trace_cap) + " cap"; }

}  // namespace arena
