#include "board/board_dump.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "board/mirror.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

constexpr std::size_t kFieldWidth = codes::kGlyphWidth;

// A six-character field as the dump copies it: its characters and two
// bytes of slack, so that a single 8-byte move copies it. The next field,
// or the line end, overwrites the slack.
struct Field {
  char bytes[8];
};
constexpr std::size_t kFieldSlack = sizeof(Field) - kFieldWidth;

constexpr Field make_field(const char* text) {
  Field field{};
  for (std::size_t i = 0; i < kFieldWidth; ++i) field.bytes[i] = text[i];
  return field;
}

constexpr bool same_field(const Field& a, const Field& b) {
  for (std::size_t i = 0; i < kFieldWidth; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

// The glyphs are looked up rather than tested: every code from 0 to 127 has
// its entry, and the codes on either side of that range share one glyph
// each (players below, bombs on players above).
constexpr std::int32_t kTabledCodes = 128;
constexpr auto kGlyphTable = [] {
  std::array<Field, kTabledCodes> table{};
  for (std::int32_t code = 0; code < kTabledCodes; ++code) {
    table[static_cast<std::size_t>(code)] = make_field(codes::glyph(code));
  }
  return table;
}();
constexpr Field kGlyphBelowTable = make_field(codes::glyph(-1));
constexpr Field kGlyphAboveTable = make_field(codes::glyph(kTabledCodes));
static_assert(same_field(kGlyphBelowTable, make_field(codes::glyph(INT32_MIN))));
static_assert(same_field(kGlyphAboveTable, make_field(codes::glyph(INT32_MAX))));

const Field& glyph_field(std::int32_t code) {
  if (code >= 0 && code < kTabledCodes) return kGlyphTable[static_cast<std::size_t>(code)];
  return code < 0 ? kGlyphBelowTable : kGlyphAboveTable;
}

// " %1d   |" for the levels of one digit, the usual case.
constexpr auto kDigitFields = [] {
  std::array<Field, 10> table{};
  for (std::size_t level = 0; level < table.size(); ++level) {
    table[level] = make_field(" 0   |");
    table[level].bytes[1] = static_cast<char>('0' + level);
  }
  return table;
}();

// The widest danger field, " -2147483648   |".
constexpr std::size_t kWidestField = 16;

char* put_field(char* out, const Field& field) {
  std::memcpy(out, field.bytes, sizeof field.bytes);
  return out + kFieldWidth;
}

char* put_glyph(char* out, const Case& cell) { return put_field(out, glyph_field(cell.contenu)); }

char* put_danger(char* out, const Case& cell) {
  const std::int32_t level = cell.boom;
  if (level >= 0 && level <= 9) return put_field(out, kDigitFields[static_cast<std::size_t>(level)]);
  // Any other level widens its field: " %d   |" without a printf.
  char digits[10];
  char* first = digits + sizeof digits;
  // Work on the magnitude as unsigned so that INT32_MIN prints too.
  std::uint32_t magnitude = level < 0 ? 0u - static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(level);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *out++ = ' ';
  if (level < 0) *out++ = '-';
  const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
  std::memcpy(out, first, count);
  out += count;
  std::memcpy(out, "   |", 4);
  return out + 4;
}

constexpr Field kSeparatorField = make_field("-----+");

// Builds the dump's lines and writes each with a single call; a line
// longer than the buffer goes out in several writes, with the same bytes.
class LineWriter {
 public:
  static constexpr std::size_t kCapacity = 32768;

  // Whether a line of `count` fields, each at most `field_bytes` wide, fits
  // the buffer whole, with its line end.
  static bool holds(std::int32_t count, std::size_t field_bytes) {
    return std::int64_t{count} * static_cast<std::int64_t>(field_bytes) + std::int64_t{kFieldSlack} + 1 <=
           std::int64_t{kCapacity};
  }

  // A whole line, for one that holds(): its fields are put from
  // line_start() on, and end_line_at() ends it after the last one. The
  // line stays in the buffer, to be written as often as needed.
  char* line_start() { return buffer_; }
  void end_line_at(char* end) {
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buffer_);
  }
  void write_line() const { trace::write(buffer_, used_); }

  // A line of any length, written as it is built: `count` fields, the one
  // for y from `put(out, y)`. Fields are put in runs, with a single test
  // for room per run.
  template <class PutField>
  void stream_line(std::int32_t count, PutField put) {
    used_ = 0;  // a line kept from an earlier dump goes
    for (std::int32_t y = 0; y < count;) {
      const std::int32_t run_end = y + std::min(kFieldsPerRun, count - y);
      if (used_ + kRunRoom > kCapacity) flush();
      char* out = buffer_ + used_;
      for (; y < run_end; ++y) out = put(out, y);
      used_ = static_cast<std::size_t>(out - buffer_);
    }
    buffer_[used_++] = '\n';
    flush();
  }

 private:
  static constexpr std::int32_t kFieldsPerRun = 256;
  static constexpr std::size_t kRunRoom = kFieldsPerRun * kWidestField + kFieldSlack + 1;
  static_assert(kRunRoom < kCapacity);

  void flush() {
    if (used_ != 0) trace::write(buffer_, used_);
    used_ = 0;
  }

  char buffer_[kCapacity];
  std::size_t used_ = 0;
};

LineWriter separator_line;
LineWriter glyph_line;
LineWriter danger_line;

char* put_separators(char* out, std::int32_t count) {
  for (std::int32_t y = 0; y < count; ++y) out = put_field(out, kSeparatorField);
  return out;
}

// The usual board: every line of a row fits its buffer. The separator is
// built once, and both other lines of a row are built in one walk along
// the row, so that each cell is read once: the mirror is laid out column
// by column, and a row crosses every column.
void dump_rows_in_one_walk(const Mirror& mirror) {
  separator_line.end_line_at(put_separators(separator_line.line_start(), mirror.width));
  for (std::int32_t x = 0; x < mirror.height; ++x) {
    char* glyphs = glyph_line.line_start();
    char* dangers = danger_line.line_start();
    for (std::int32_t y = 0; y < mirror.width; ++y) {
      const Case& cell = mirror.at(x, y);
      glyphs = put_glyph(glyphs, cell);
      dangers = put_danger(dangers, cell);
    }
    glyph_line.end_line_at(glyphs);
    danger_line.end_line_at(dangers);
    separator_line.write_line();
    glyph_line.write_line();
    danger_line.write_line();
  }
}

// Rows too wide for the buffers: each line is written as it is built.
void dump_rows_line_by_line(const Mirror& mirror) {
  for (std::int32_t x = 0; x < mirror.height; ++x) {
    separator_line.stream_line(mirror.width, [](char* out, std::int32_t) { return put_field(out, kSeparatorField); });
    glyph_line.stream_line(mirror.width, [&](char* out, std::int32_t y) { return put_glyph(out, mirror.at(x, y)); });
    danger_line.stream_line(mirror.width, [&](char* out, std::int32_t y) { return put_danger(out, mirror.at(x, y)); });
  }
}

}  // namespace

void dump_board() {
  const Mirror mirror = Mirror::current();
  if (LineWriter::holds(mirror.width, kWidestField)) {
    dump_rows_in_one_walk(mirror);
  } else {
    dump_rows_line_by_line(mirror);
  }
}

}  // namespace ia

void draw_map() {
  ia::behind_barrier([] {
    if (ia::world_ready()) ia::dump_board();
  });
}
