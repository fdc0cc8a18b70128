#include "hosting/isolated_library_seat.h"

#include <csignal>
#include <cstdio>
#include <system_error>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
#include "hosting/seat_launcher.h"
#include "hosting/services.h"
#include "rules/errors.h"
#include "rules/printable.h"

namespace arena {
namespace {

namespace fs = std::filesystem;
using protocol::Kind;

// How long a child that was asked to end, or whose pipe closed, gets to end
// by itself before it is killed.
constexpr std::chrono::milliseconds kEndGrace{2000};

// Processor time a seat may use between two calls (the end of one, the
// start of the next) before it is taken as working between them: a seat
// that waits for its next call uses a few microseconds.
constexpr std::chrono::microseconds kWorkBetweenCalls{250};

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
                                         IsolationLimits limits, GeneratorSeed generator_seed)
    : library_(library),
      limits_(limits),
      generator_seed_(generator_seed),
      late_(late_reason()),
      bank_left_(limits.time_bank) {
  std::error_code error;
  if (!fs::is_regular_file(helper, error)) {
    throw SetupError("the seat helper '" + printable(helper.string()) +
                     "' was not found; build the arena_seat target, or play the libraries in the arena's process "
                     "(--in-process)");
  }
  channel_ = platform::SharedChannel::create();
  trace_ = std::make_unique<platform::ChildOutputFile>(trace_file);
  child_ = platform::start_seat_process(helper, library, *trace_, *channel_, limits_.memory_limit, limits_.sandbox);
  running_ = true;
  {
    const platform::SharedProcessor::Released own_processors;
    watchdog_ =
        std::make_unique<Watchdog>([child = child_.get()] { child->kill(); },
                                   [trace = trace_.get()] { return trace->size(); }, limits_.trace_cap, cap_reason());
  }
  processor_.emplace(*child_);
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
  shown += printable(library_.string());
  shown += "'";
  const std::string late = "did not load it within " + seconds_text(limits_.load_limit);
  watchdog_->arm(limits_.load_limit, late);
  set_deadline(limits_.load_limit);
  out_.start(Kind::kLoad);
  out_.put_u64(limits_.trace_cap);
  out_.put_text(protocol::path_text(library_));
  out_.put_text({});  // no copy: the seat is alone in its process
  out_.put_text(channel_->share_with(child_->native_process()));
  out_.put_u64(limits_.memory_limit);
  out_.put(limits_.sandbox ? 1 : 0);
  out_.put(generator_seed_ ? 1 : 0);
  out_.put(static_cast<std::int32_t>(generator_seed_.value_or(0)));
  const bool answered = out_.send(child_->to_child()) && in_.receive(child_->from_child());
  std::optional<std::string> verdict = watchdog_->disarm();
  if (!verdict && timed_out()) verdict = late;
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
  std::int32_t layers = 0;
  if (in_.kind() != Kind::kLoaded || !protocol::PayloadReader(in_.payload()).word(layers)) {
    running_ = false;
    throw SetupError("cannot load library " + shown + ": the seat process broke the protocol");
  }
  sandbox_layers_ = static_cast<std::uint32_t>(layers);
}

void IsolatedLibrarySeat::set_deadline(std::chrono::nanoseconds limit) {
  const platform::PipeEnd::Clock::time_point deadline = platform::PipeEnd::Clock::now() + limit;
  child_->to_child().set_deadline(deadline);
  child_->from_child().set_deadline(deadline);
}

bool IsolatedLibrarySeat::timed_out() { return child_->to_child().timed_out() || child_->from_child().timed_out(); }

std::string IsolatedLibrarySeat::label() const { return library_label(library_); }

void IsolatedLibrarySeat::start(PlayerPort& port) { call(Kind::kInit, port); }

void IsolatedLibrarySeat::play_turn(PlayerPort& port) { call(Kind::kTurn, port); }

bool IsolatedLibrarySeat::call(Kind request, PlayerPort& port) {
  if (!running_) return false;
  using Received = platform::SharedChannel::Received;
  const auto begin = std::chrono::steady_clock::now();
  const std::chrono::nanoseconds allowed = limits_.turn_limit + bank_left_;
  watchdog_->arm(allowed, late_);
  // The watchdog stops the child past what is allowed; this bound holds
  // even if it were late.
  const auto deadline = platform::SharedChannel::Clock::now() + allowed + kEndGrace;
  out_.start(request);
  out_.put(port.player());
  port.game().save_turn_state(out_.words());
  const Received got =
      channel_->send(out_) ? channel_->receive(in_, deadline, platform::seat_liveness(*child_)) : Received::kBroken;
  std::optional<std::string> verdict = watchdog_->disarm();
  if (!verdict && got == Received::kTimedOut) verdict = late_;
  const auto took = std::chrono::steady_clock::now() - begin;
  if (const auto cpu = child_->cpu_time()) {
    // Held on one processor, a seat uses no more processor time than its
    // call's wall time, unless it works between calls: then it would slow
    // the arena and the other seats on that processor.
    if (cpu_ && processor_ && *cpu - *cpu_ > took + kWorkBetweenCalls) processor_->release_seat(*child_);
    cpu_ = *cpu;
  }
  bool broken = got == Received::kBroken;
  if (got == Received::kMessage) {
    protocol::PayloadReader reader(in_.payload());
    std::int32_t result = 0;
    broken = in_.kind() != Kind::kCallDone || !reader.word(result) || !play_journal(port, reader.rest(), true);
  }
  if (verdict) {
    give_up(*verdict, &port);
  } else if (broken) {
    give_up("broke the seat protocol");
  } else if (got == Received::kPeerGone) {
    if (std::optional<std::string> declared = declared_forfeit()) {
      give_up(*declared, &port);
    } else {
      const platform::ChildExit ended = child_->wait(kEndGrace);
      give_up(ended.passed_file_size_cap ? cap_reason() : exit_reason(ended), &port);
    }
  } else if (trace_->size() >= limits_.trace_cap) {
    give_up(cap_reason());
  } else if (!draw_from_bank(std::chrono::duration_cast<std::chrono::nanoseconds>(took))) {
    give_up(late_);
  } else {
    return true;
  }
  return false;
}

// The child writes a kForfeit on its pipe and ends (the sandbox's report of
// a forbidden call, a memory limit reached); read once it is gone.
std::optional<std::string> IsolatedLibrarySeat::declared_forfeit() {
  child_->from_child().set_deadline(platform::PipeEnd::Clock::now() + kEndGrace);
  if (!in_.receive(child_->from_child()) || in_.kind() != Kind::kForfeit) return std::nullopt;
  std::string why;
  if (!protocol::PayloadReader(in_.payload()).text(why)) return "broke the seat protocol";
  return why;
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
    if (!is_action(entry[0]) || !services::call(port, entry[0], entry[1], entry[2], result) || result != 1)
      return false;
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

bool IsolatedLibrarySeat::draw_from_bank(std::chrono::nanoseconds took) {
  const std::chrono::nanoseconds over = took - std::chrono::nanoseconds(limits_.turn_limit);
  if (over <= std::chrono::nanoseconds(0)) return true;
  if (over > bank_left_) {
    bank_left_ = std::chrono::nanoseconds(0);
    return false;
  }
  bank_left_ -= over;
  return true;
}

std::string IsolatedLibrarySeat::late_reason() const {
  if (limits_.time_bank.count() == 0) return "no answer within " + seconds_text(limits_.turn_limit);
  return "ran out of its time bank (" + seconds_text(limits_.time_bank) + " per match beyond the " +
         seconds_text(limits_.turn_limit) + " turn limit)";
}

void IsolatedLibrarySeat::give_up(const std::string& reason, PlayerPort* unfinished_call) {
  running_ = false;
  child_->kill();
  child_->wait(kEndGrace);
  if (unfinished_call != nullptr) play_unfinished_journal(*unfinished_call);
  forfeit(reason);
}

// A sandboxed seat ended by SIGSYS made a forbidden call while it held the
// signal blocked, so its handler could not name it.
std::string IsolatedLibrarySeat::exit_reason(const platform::ChildExit& ended) const {
#ifdef SIGSYS
  if (limits_.sandbox && ended.crashed && ended.code == SIGSYS) {
    return "sandbox: forbidden system call (made with SIGSYS blocked)";
  }
#endif
  return ended.text();
}

std::string IsolatedLibrarySeat::cap_reason() const {
  return "trace passed the " + size_text(limits_.trace_cap) + " cap";
}

}  // namespace arena
