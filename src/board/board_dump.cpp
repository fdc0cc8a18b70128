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
  if (code >= 0 && code < kTabledCodes) [[likely]] return kGlyphTable[static_cast<std::size_t>(code)];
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

// The longest line that is built whole before it is written.
constexpr std::size_t kLineCapacity = 32768;

// Whether a line of `count` fields, each at most `field_bytes` wide, fits a
// line buffer whole, with its line end.
bool line_fits(std::int32_t count, std::size_t field_bytes) {
  return std::int64_t{count} * static_cast<std::int64_t>(field_bytes) + std::int64_t{kFieldSlack} + 1 <=
         std::int64_t{kLineCapacity};
}

// A line of any length, written as it is built: `count` fields, the one for
// y from `put(out, y)`. Fields are put in runs, with a single test for room
// per run; a line longer than the buffer goes out in several writes, with
// the same bytes.
class StreamedLine {
 public:
  template <class PutField>
  void write(std::int32_t count, PutField put) {
    used_ = 0;
    for (std::int32_t y = 0; y < count;) {
      const std::int32_t run_end = y + std::min(kFieldsPerRun, count - y);
      if (used_ + kRunRoom > kLineCapacity) flush();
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
  static_assert(kRunRoom < kLineCapacity);

  void flush() {
    if (used_ != 0) trace::write(buffer_, used_);
    used_ = 0;
  }

  char buffer_[kLineCapacity];
  std::size_t used_ = 0;
};

// The usual board, whose lines all fit their buffers, is dumped a band of
// rows at a time. The mirror is laid out column by column, so a row crosses
// every column: built row by row, a wide board's dump would read one cell
// per column and row, a cache line and often a page each time. A band's
// cells in one column share a cache line, so the band is built column by
// column, each of its rows' lines growing by one field per column.
constexpr std::int32_t kBandRows = 8;

// The band's sixteen lines grow side by side. Were they a multiple of
// 4 KiB apart, their bytes at one offset would all compete for the same few
// cache sets; the padding staggers them.
constexpr std::size_t kBandLineBytes = kLineCapacity + 5 * 64;

struct BandLines {
  char separator[kLineCapacity];  // the same for every row
  std::size_t separator_length = 0;
  char glyphs[kBandRows][kBandLineBytes];
  char dangers[kBandRows][kBandLineBytes];
  // A row with a danger level of more than one digit: its danger line is
  // built again, field by field, once the band is done.
  bool wide_levels[kBandRows];
};

BandLines band;

// The danger field of a one-digit level, or false without writing.
bool put_digit_danger(char* out, const Case& cell) {
  const auto level = static_cast<std::uint32_t>(cell.boom);
  if (level >= kDigitFields.size()) [[unlikely]] return false;
  put_field(out, kDigitFields[level]);
  return true;
}

// Rows x0 .. x0 + rows - 1. Every glyph field, and every one-digit danger
// field, is six bytes wide, so field y of each line starts at 6 * y.
[[gnu::always_inline]] inline void dump_band(const Mirror& mirror, std::int32_t x0, std::int32_t rows) {
  std::size_t offset = 0;
  for (std::int32_t y = 0; y < mirror.width; ++y, offset += kFieldWidth) {
    const Case* const cells = mirror.columns[y] + x0;
#pragma GCC unroll 8
    for (std::int32_t row = 0; row < rows; ++row) {
      put_glyph(band.glyphs[row] + offset, cells[row]);
      if (!put_digit_danger(band.dangers[row] + offset, cells[row])) band.wide_levels[row] = true;
    }
  }
  for (std::int32_t row = 0; row < rows; ++row) {
    char* const glyphs_end = band.glyphs[row] + offset;
    *glyphs_end = '\n';
    char* dangers_end = band.dangers[row] + offset;
    if (band.wide_levels[row]) {
      band.wide_levels[row] = false;
      dangers_end = band.dangers[row];
      for (std::int32_t y = 0; y < mirror.width; ++y) dangers_end = put_danger(dangers_end, mirror.at(x0 + row, y));
    }
    *dangers_end = '\n';
    trace::write(band.separator, band.separator_length);
    trace::write(band.glyphs[row], offset + 1);
    trace::write(band.dangers[row], static_cast<std::size_t>(dangers_end - band.dangers[row]) + 1);
  }
}

void dump_rows_by_bands(const Mirror& mirror) {
  char* separator_end = band.separator;
  for (std::int32_t y = 0; y < mirror.width; ++y) separator_end = put_field(separator_end, kSeparatorField);
  *separator_end++ = '\n';
  band.separator_length = static_cast<std::size_t>(separator_end - band.separator);
  std::int32_t x0 = 0;
  for (; mirror.height - x0 >= kBandRows; x0 += kBandRows) dump_band(mirror, x0, kBandRows);
  if (x0 < mirror.height) dump_band(mirror, x0, mirror.height - x0);
}

StreamedLine streamed_line;

// Rows too wide for the buffers: each line is written as it is built.
void dump_rows_line_by_line(const Mirror& mirror) {
  for (std::int32_t x = 0; x < mirror.height; ++x) {
    streamed_line.write(mirror.width, [](char* out, std::int32_t) { return put_field(out, kSeparatorField); });
    streamed_line.write(mirror.width, [&](char* out, std::int32_t y) { return put_glyph(out, mirror.at(x, y)); });
    streamed_line.write(mirror.width, [&](char* out, std::int32_t y) { return put_danger(out, mirror.at(x, y)); });
  }
}

}  // namespace

void dump_board() {
  const Mirror mirror = Mirror::current();
  if (line_fits(mirror.width, kWidestField)) {
    dump_rows_by_bands(mirror);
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
