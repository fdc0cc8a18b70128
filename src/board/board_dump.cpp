#include "board/board_dump.h"

#include <cstring>

#include "board/mirror.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

constexpr std::size_t kFieldWidth = codes::kGlyphWidth;
constexpr char kSeparatorField[] = "-----+";

// Collects one line of the dump and writes it with a single call; a line
// longer than the buffer goes out in several writes, with the same bytes.
class LineWriter {
 public:
  static constexpr std::size_t kCapacity = 16384;

  void append(const char* text, std::size_t length) {
    if (used_ + length > sizeof buffer_) flush();
    std::memcpy(buffer_ + used_, text, length);
    used_ += length;
  }

  // " %1d   |" without a printf per cell. A level of one digit, the usual
  // case, fills the six-character field in place.
  void append_danger(std::int32_t level) {
    if (level >= 0 && level <= 9) {
      char field[kFieldWidth + 1] = " 0   |";
      field[1] = static_cast<char>('0' + level);
      append(field, kFieldWidth);
      return;
    }
    char field[16];
    char* end = field + sizeof field;
    char* p = end;
    p -= 4;
    std::memcpy(p, "   |", 4);
    // Work on the magnitude as unsigned so that INT32_MIN prints too.
    std::uint32_t magnitude = level < 0 ? 0u - static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(level);
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (level < 0) *--p = '-';
    *--p = ' ';
    append(p, static_cast<std::size_t>(end - p));
  }

  void end_line() {
    append("\n", 1);
    flush();
  }

  // For a line that fits the buffer: ends it but keeps its bytes, to
  // write them as often as needed.
  void keep_line() { buffer_[used_++] = '\n'; }
  void write_kept_line() const { trace::write(buffer_, used_); }
  void clear() { used_ = 0; }

 private:
  void flush() {
    if (used_ != 0) trace::write(buffer_, used_);
    used_ = 0;
  }

  char buffer_[kCapacity];
  std::size_t used_ = 0;
};

// The glyph and danger lines, and the separator line, which is the same
// for every x: it is built once per dump and written as it stands.
LineWriter writer;
LineWriter separator;

void append_separator_fields(LineWriter& line, std::int32_t fields) {
  for (std::int32_t y = 0; y < fields; ++y) line.append(kSeparatorField, kFieldWidth);
}

}  // namespace

void dump_board() {
  const Mirror mirror = Mirror::current();
  const bool separator_kept = std::int64_t{mirror.width} * std::int64_t{kFieldWidth} + 1 <=
                              std::int64_t{LineWriter::kCapacity};
  if (separator_kept) {
    separator.clear();
    append_separator_fields(separator, mirror.width);
    separator.keep_line();
  }
  for (std::int32_t x = 0; x < mirror.height; ++x) {
    if (separator_kept) {
      separator.write_kept_line();
    } else {
      append_separator_fields(writer, mirror.width);
      writer.end_line();
    }
    for (std::int32_t y = 0; y < mirror.width; ++y) {
      writer.append(codes::glyph(mirror.at(x, y).contenu), kFieldWidth);
    }
    writer.end_line();
    for (std::int32_t y = 0; y < mirror.width; ++y) writer.append_danger(mirror.at(x, y).boom);
    writer.end_line();
  }
}

}  // namespace ia

void draw_map() {
  ia::behind_barrier([] {
    if (ia::world_ready()) ia::dump_board();
  });
}
