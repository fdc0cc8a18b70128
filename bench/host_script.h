// The floor of a routine: what no player can do without. A HostScript is
// recorded from one call of the player: every host call, in order, with
// its arguments, and every trace line. Replaying it makes the same calls
// through the same host table and writes the same bytes with one fwrite
// per line, and does nothing else.
//
// Like the player, which must read ptr_fonctions afresh at every call (a
// host may redirect the table between two calls), the replay takes each
// entry from the table that ptr_fonctions holds at that call. It makes no
// null test: those are the player's hardening, not part of the floor.
//
// The script is kept compact so that replaying it costs little beyond the
// calls themselves: a run of content queries in scan order is one step
// (its cells are counted, not stored), and a call repeated with the same
// arguments (the power query at each step of a blast ray, the two distance
// queries of a candidate) is one step with a count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_host.h"

namespace ia_bench {

class HostScript {
 public:
  // Runs `routine` once with every host call reported on its way to the
  // current table (ptr_fonctions) and the trace sent to a capture, and
  // keeps what it did. The table and the trace stream are put back
  // afterwards.
  static HostScript record(const std::function<void()>& routine);

  // Makes the recorded calls through the table in ptr_fonctions, read at
  // each call, and writes the recorded lines to `out`, in the recorded
  // order.
  void replay(std::FILE* out) const;

  // One line per host call ("distance(4,3) x2") and the trace lines as
  // they were written, in order.
  void print(std::FILE* out) const;

  std::size_t host_calls() const { return host_calls_; }
  std::size_t trace_lines() const { return trace_lines_; }
  const std::string& trace_text() const { return text_; }

  // Same calls, same arguments, same lines, same order.
  friend bool operator==(const HostScript& a, const HostScript& b) {
    return a.steps_ == b.steps_ && a.text_ == b.text_;
  }

 private:
  enum class Kind : std::uint8_t { kContentScan, kCall0, kCall1, kCall2, kLine };

  struct Step {
    Kind kind;
    std::uint8_t slot;  // the called slot
    std::int32_t a;     // arguments; a scan's first cell; a line's offset in text_
    std::int32_t b;
    std::int32_t count;  // calls in a row, cells scanned, or a line's length
    friend bool operator==(const Step&, const Step&) = default;
  };

  class Recorder;

  std::vector<Step> steps_;
  std::string text_;
  std::int32_t scan_height_ = 0;  // HAUTEUR, the length of a scan's inner loop
  std::size_t host_calls_ = 0;
  std::size_t trace_lines_ = 0;
};

}  // namespace ia_bench
