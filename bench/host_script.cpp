/*
 * Records a routine into a HostScript and replays or prints it. record swaps ptr_fonctions for the
 * recording table, which reports to a Recorder before forwarding to the previous table. It also
 * points the trace at an unbuffered capture stream whose writes reach the same Recorder, so host
 * calls and trace lines land in steps_ in the order they were made. The Recorder merges runs:
 * content queries in scan order extend one scan step, an identical call repeats by count, and each
 * finished trace line becomes a step pointing into text_. replay walks steps_, rebuilding each
 * scan's cells from its first cell and count.
 */
#include "host_script.h"

#include <stdexcept>

#include "host/trace.h"

namespace ia_bench {

// Receives the host calls through the recording table and the trace bytes
// through an unbuffered capture stream, so that both arrive in the order
// the player made them.
class HostScript::Recorder final : public CallObserver {
 public:
  // Holds a reference to the script being filled, so it must not outlive it.
  explicit Recorder(HostScript& script) : script_(script) {}

  // Every call counts toward host_calls_, merged or not. A contenu_case query never becomes a
  // kCall2 step: out of scan order, it opens a new scan of count 1.
  void on_call(ia_slot slot, int arity, std::int32_t a, std::int32_t b) override {
    ++script_.host_calls_;
    auto& steps = script_.steps_;
    if (slot == IA_SLOT_CONTENU_CASE && continues_scan(a, b)) {
      ++steps.back().count;
      return;
    }
    if (slot == IA_SLOT_CONTENU_CASE) {
      steps.push_back({Kind::kContentScan, static_cast<std::uint8_t>(slot), a, b, 1});
      return;
    }
    const Kind kind = arity == 0 ? Kind::kCall0 : arity == 1 ? Kind::kCall1 : Kind::kCall2;
    // A call merges only with the step just before it. A trace line or another call in between
    // opens a new step, which keeps the interleaving.
    if (!steps.empty() && steps.back().kind == kind && steps.back().slot == slot && steps.back().a == a &&
        steps.back().b == b) {
      ++steps.back().count;
      return;
    }
    steps.push_back({kind, static_cast<std::uint8_t>(slot), a, b, 1});
  }

  // Each '\n' closes a line whose step holds its offset and its length, the newline included. With
  // "ab\ncd", the step covers offset 0 and length 3, and "cd" waits for its newline.
  void on_bytes(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      script_.text_.push_back(bytes[i]);
      if (bytes[i] != '\n') continue;
      const std::size_t end = script_.text_.size();
      script_.steps_.push_back(
          {Kind::kLine, 0, static_cast<std::int32_t>(line_start_), 0, static_cast<std::int32_t>(end - line_start_)});
      ++script_.trace_lines_;
      line_start_ = end;
    }
  }

  // True when no partial line is pending. A tail without a newline has no step, so replay would
  // not write it.
  bool ends_on_line_break() const { return line_start_ == script_.text_.size(); }

  // The capture stream's write function; its cookie is the recorder.
  static ssize_t capture_write(void* cookie, const char* bytes, size_t size) {
    // Returning the full size tells stdio the whole write succeeded.
    static_cast<Recorder*>(cookie)->on_bytes(bytes, size);
    return static_cast<ssize_t>(size);
  }

 private:
  // The next cell in scan order after the last scanned one: x grows up to
  // HAUTEUR - 1, then y grows.
  bool continues_scan(std::int32_t x, std::int32_t y) const {
    const auto& steps = script_.steps_;
    if (steps.empty() || steps.back().kind != Kind::kContentScan) return false;
    const Step& scan = steps.back();
    // Computes in 64 bits. With a height of 16, a scan from (14,0) of count 3 covers (14,0),
    // (15,0) and (0,1), so the next cell is 17 = (1,1).
    const std::int64_t next = std::int64_t{scan.a} + std::int64_t{scan.b} * script_.scan_height_ + scan.count;
    return x == next % script_.scan_height_ && y == next / script_.scan_height_;
  }

  HostScript& script_;
  std::size_t line_start_ = 0;
};

HostScript HostScript::record(const std::function<void()>& routine) {
  HostScript script;
  // HAUTEUR is read once and stored for replay. The floor of 1 keeps continues_scan from dividing
  // by zero.
  script.scan_height_ = HAUTEUR > 0 ? HAUTEUR : 1;
  Recorder recorder(script);

  cookie_io_functions_t io{};
  io.write = &Recorder::capture_write;
  std::FILE* capture = fopencookie(&recorder, "w", io);
  if (capture == nullptr) throw std::runtime_error("fopencookie failed");
  // Unbuffered, so each write reaches on_bytes at once, between the host calls around it. Buffered
  // bytes would be recorded after later calls.
  std::setvbuf(capture, nullptr, _IONBF, 0);

  // The current table becomes the answering table, so the routine gets its usual answers while
  // being recorded.
  ia_service* previous_table = ptr_fonctions;
  std::FILE* previous_stream = ia::trace::set_stream(capture);
  init_ptr_fonctions(recording_table(&recorder, previous_table));
  // Rewinds the generator as run_library does, so the recording draws what a measured call draws.
  restart_random();
  routine();
  init_ptr_fonctions(previous_table);
  ia::trace::set_stream(previous_stream);
  std::fclose(capture);

  if (!recorder.ends_on_line_break()) throw std::runtime_error("trace ends inside a line");
  return script;
}

namespace {

// The entry of `slot` in the table bound at this moment, called through
// the shape of its slot.
template <class Shape>
Shape bound_entry(int slot) {
  // Reads ptr_fonctions at each call, so a table redirected between calls is followed.
  return reinterpret_cast<Shape>(ptr_fonctions[slot]);
}

}  // namespace

void HostScript::replay(std::FILE* out) const {
  const std::int32_t height = scan_height_;
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Kind::kContentScan: {
        std::int32_t x = step.a;
        std::int32_t y = step.b;
        // Walks cells with the same wrap as continues_scan: x returns to 0 at the height and y
        // grows.
        for (std::int32_t n = 0; n < step.count; ++n) {
          bound_entry<ia_service2>(IA_SLOT_CONTENU_CASE)(x, y);
          if (++x == height) {
            x = 0;
            ++y;
          }
        }
        break;
      }
      case Kind::kCall0:
        for (std::int32_t n = 0; n < step.count; ++n) bound_entry<ia_service0>(step.slot)();
        break;
      case Kind::kCall1:
        for (std::int32_t n = 0; n < step.count; ++n) bound_entry<ia_service1>(step.slot)(step.a);
        break;
      case Kind::kCall2:
        for (std::int32_t n = 0; n < step.count; ++n) bound_entry<ia_service2>(step.slot)(step.a, step.b);
        break;
      case Kind::kLine:
        // Writes each line with one fwrite, from its recorded offset in text_.
        std::fwrite(text_.data() + step.a, 1, static_cast<std::size_t>(step.count), out);
        break;
    }
  }
}

void HostScript::print(std::FILE* out) const {
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Kind::kContentScan:
        std::fprintf(out, "contenu_case scan from (%d,%d) x%d\n", step.a, step.b, step.count);
        break;
      case Kind::kCall0:
        std::fprintf(out, "slot %d () x%d\n", step.slot, step.count);
        break;
      case Kind::kCall1:
        std::fprintf(out, "slot %d (%d) x%d\n", step.slot, step.a, step.count);
        break;
      case Kind::kCall2:
        std::fprintf(out, "slot %d (%d,%d) x%d\n", step.slot, step.a, step.b, step.count);
        break;
      // The line's text already ends with its newline, so only the "| " prefix is added.
      case Kind::kLine:
        std::fputs("| ", out);
        std::fwrite(text_.data() + step.a, 1, static_cast<std::size_t>(step.count), out);
        break;
    }
  }
}

}  // namespace ia_bench
