#include "hosting/isolated_library_seat.h"

#include <csignal>
#include <cstdio>
#include <system_error>

#include "hosting/library_seat.h"
#include "hosting/platform.h"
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

IsolatedLibrarySeat::RemovedWhenDone::~RemovedWhenDone() {
  std::error_code ignored;
  fs::remove(path, ignored);
}

IsolatedLibrarySeat::IsolatedLibrarySeat(const fs::path& library, const fs::path& trace_file, const fs::path& helper,
                                         IsolationLimits limits, GeneratorSeed generator_seed)
    : library_(library),
      limits_(limits),
      generator_seed_(generator_seed),
      copy_{private_copy_name(library)},
      bank_left_(limits.time_bank) {
  std::error_code error;
  if (!fs::is_regular_file(helper, error)) {
    throw SetupError("the seat helper '" + printable(helper.string()) +
                     "' was not found; build the arena_seat target, or play the libraries in the arena's process "
                     "(--in-process)");
  }
  trace_ = std::make_unique<platform::ChildOutputFile>(trace_file);
  child_ = std::make_unique<platform::ChildProcess>(helper, *trace_, limits_.memory_limit);
  running_ = true;
  watchdog_ =
      std::make_unique<Watchdog>([child = child_.get()] { child->kill(); },
                                 [trace = trace_.get()] { return trace->size(); }, limits_.trace_cap, cap_reason());
  load();
}

IsolatedLibrarySeat::~IsolatedLibrarySeat() {
  if (!running_) return;
  child_->to_child().set_deadline(platform::PipeEnd::Clock::now() + kEndGrace);
  out_.start(Kind::kQuit);
  out_.send(child_->to_child());
  child_->wait(kEndGrace);
}

void IsolatedLibrarySeat::load() {
  const std::string shown = "'" + printable(library_.string()) + "'";
  const std::string late = "did not load it within " + seconds_text(limits_.load_limit);
  watchdog_->arm(limits_.load_limit, late);
  set_deadline(limits_.load_limit);
  out_.start(Kind::kLoad);
  out_.put_u64(limits_.trace_cap);
  out_.put_text(protocol::path_text(library_));
  out_.put_text(protocol::path_text(copy_.path));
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
  const auto begin = std::chrono::steady_clock::now();
  const std::string late = late_reason();
  const std::chrono::nanoseconds allowed = limits_.turn_limit + bank_left_;
  watchdog_->arm(allowed, late);
  set_deadline(allowed);
  out_.start(request);
  bool ok = send_snapshot(port);
  bool broken = false;
  bool done = false;
  std::optional<std::string> gave_up;
  while (ok && !done) {
    ok = in_.receive(child_->from_child());
    if (!ok) break;
    if (in_.kind() == Kind::kForfeit) {
      std::string why;
      if (!protocol::PayloadReader(in_.payload()).text(why)) broken = true;
      gave_up = std::move(why);
      ok = false;
    } else if (in_.kind() == Kind::kAction) {
      ok = answer_action(port, broken);
    } else if (in_.kind() == Kind::kCallDone) {
      done = true;
    } else {
      broken = true;
      ok = false;
    }
  }
  std::optional<std::string> verdict = watchdog_->disarm();
  if (!verdict && timed_out()) verdict = late;
  const auto took = std::chrono::steady_clock::now() - begin;
  if (const auto cpu = child_->cpu_time()) cpu_ = *cpu;
  if (verdict) {
    give_up(*verdict);
  } else if (broken) {
    give_up("broke the seat protocol");
  } else if (gave_up) {
    give_up(*gave_up);
  } else if (!ok) {
    const platform::ChildExit ended = child_->wait(kEndGrace);
    give_up(ended.passed_file_size_cap ? cap_reason() : exit_reason(ended));
  } else if (trace_->size() >= limits_.trace_cap) {
    give_up(cap_reason());
  } else if (!draw_from_bank(std::chrono::duration_cast<std::chrono::nanoseconds>(took))) {
    give_up(late_reason());
  } else {
    return true;
  }
  return false;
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

bool IsolatedLibrarySeat::send_snapshot(PlayerPort& port) {
  snapshot_.capture(port);
  snapshot_.append_words(out_.words());
  return out_.send(child_->to_child());
}

bool IsolatedLibrarySeat::answer_action(PlayerPort& port, bool& broken) {
  protocol::PayloadReader reader(in_.payload());
  std::int32_t slot = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t result = 0;
  if (!reader.word(slot) || !reader.word(x) || !reader.word(y) || !is_action(slot) ||
      !services::call(port, slot, x, y, result)) {
    broken = true;
    return false;
  }
  out_.start(Kind::kActionResult);
  out_.put(result);
  return send_snapshot(port);
}

void IsolatedLibrarySeat::give_up(const std::string& reason) {
  running_ = false;
  child_->kill();
  child_->wait(kEndGrace);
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
