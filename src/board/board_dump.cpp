#include "board/board_dump.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "board/mirror.h"
#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

// ---- The format: the one definition of the dump's bytes ---------------------
//
// Per x, the lines of kRowLines in that order. A line holds one field per y,
// then kLineEnd:
//   separator  kSeparator
//   glyphs     the picture of the code's glyph (which glyph a code gets is a
//              code rule, codes::glyph)
//   dangers    kDangerLead, the level in decimal, kDangerTail
// Everything after this section builds these bytes faster; it takes every
// glyph, separator, width and the order of the lines from here.
namespace format {

enum class Line { kSeparator, kGlyphs, kDangers };
constexpr Line kRowLines[] = {Line::kSeparator, Line::kGlyphs, Line::kDangers};
constexpr char kLineEnd = '\n';

constexpr std::string_view kSeparator = "-----+";
constexpr std::string_view picture(codes::Glyph glyph) {
  switch (glyph) {
    case codes::Glyph::kPlayer:
      return " -_- |";
    case codes::Glyph::kBombOnPlayer:
      return " O_o |";
    case codes::Glyph::kEmpty:
      return "     |";
    case codes::Glyph::kWall:
      return " ### |";
    case codes::Glyph::kBlock:
      return " [=] |";
    case codes::Glyph::kFire:
      return " ^^^ |";
    case codes::Glyph::kBomb:
      return " (*) |";
    case codes::Glyph::kOther:
      break;
  }
  return " [ ] |";
}
constexpr std::string_view glyph(std::int32_t code) { return picture(codes::glyph(code)); }
constexpr std::string_view kDangerLead = " ";
constexpr std::string_view kDangerTail = "   |";

constexpr char* put_text(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

// The level in decimal, INT32_MIN included, then the field's tail.
constexpr char* put_danger(char* out, std::int32_t level) {
  out = put_text(out, kDangerLead);
  if (level < 0) *out++ = '-';
  // The magnitude as unsigned, so that INT32_MIN prints too.
  std::uint32_t magnitude = level < 0 ? 0u - static_cast<std::uint32_t>(level) : static_cast<std::uint32_t>(level);
  char digits[10] = {};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count != 0) *out++ = digits[--count];
  return put_text(out, kDangerTail);
}

// Every separator and glyph field, and the danger field of a one-digit
// level, has this width; a wider level widens only its own field.
constexpr std::size_t kFieldWidth = kSeparator.size();
constexpr std::size_t kWidestDanger = kDangerLead.size() + 11 + kDangerTail.size();  // "-2147483648"

}  // namespace format

using format::Line;
constexpr std::size_t kFieldWidth = format::kFieldWidth;

// ---- Fields as the fast paths copy them ---------------------------------------

// A field as the dump copies it: its characters and two bytes of slack, so
// that a single 8-byte move copies it. The next field, or the line end,
// overwrites the slack.
struct Field {
  char bytes[8];
};
constexpr std::size_t kFieldSlack = sizeof(Field) - kFieldWidth;

constexpr Field make_field(std::string_view text) {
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

constexpr bool glyphs_all_one_width = [] {
  for (std::int32_t code = -1; code <= 128; ++code) {
    if (format::glyph(code).size() != kFieldWidth) return false;
  }
  return format::glyph(INT32_MIN).size() == kFieldWidth && format::glyph(INT32_MAX).size() == kFieldWidth;
}();
static_assert(glyphs_all_one_width);

// The glyphs are looked up rather than tested: every code from 0 to 127 has
// its entry, and the codes on either side of that range share one glyph
// each (players below, bombs on players above).
constexpr std::int32_t kTabledCodes = 128;
constexpr auto kGlyphTable = [] {
  std::array<Field, kTabledCodes> table{};
  for (std::int32_t code = 0; code < kTabledCodes; ++code) {
    table[static_cast<std::size_t>(code)] = make_field(format::glyph(code));
  }
  return table;
}();
constexpr Field kGlyphBelowTable = make_field(format::glyph(-1));
constexpr Field kGlyphAboveTable = make_field(format::glyph(kTabledCodes));
static_assert(same_field(kGlyphBelowTable, make_field(format::glyph(INT32_MIN))));
static_assert(same_field(kGlyphAboveTable, make_field(format::glyph(INT32_MAX))));

const Field& glyph_field(std::int32_t code) {
  if (code >= 0 && code < kTabledCodes) [[likely]]
    return kGlyphTable[static_cast<std::size_t>(code)];
  return code < 0 ? kGlyphBelowTable : kGlyphAboveTable;
}

// The danger fields of the levels of one digit, the usual case.
constexpr auto kDigitFields = [] {
  std::array<Field, 10> table{};
  for (std::size_t level = 0; level < table.size(); ++level) {
    char text[format::kWidestDanger] = {};
    const char* const end = format::put_danger(text, static_cast<std::int32_t>(level));
    if (static_cast<std::size_t>(end - text) != kFieldWidth) throw "a one-digit danger field is not a field wide";
    table[level] = make_field(std::string_view(text, kFieldWidth));
  }
  return table;
}();

constexpr Field kSeparatorField = make_field(format::kSeparator);

constexpr std::size_t kWidestField = format::kWidestDanger;

char* put_field(char* out, const Field& field) {
  std::memcpy(out, field.bytes, sizeof field.bytes);
  return out + kFieldWidth;
}

char* put_glyph(char* out, const Case& cell) { return put_field(out, glyph_field(cell.contenu)); }

char* put_danger(char* out, const Case& cell) {
  const std::int32_t level = cell.boom;
  if (level >= 0 && level <= 9) return put_field(out, kDigitFields[static_cast<std::size_t>(level)]);
  return format::put_danger(out, level);
}

// Field y of line x of kind L (a separator reads no cell).
template <Line L>
char* put_line_field(char* out, const Mirror& mirror, std::int32_t x, std::int32_t y) {
  if constexpr (L == Line::kSeparator) {
    return put_field(out, kSeparatorField);
  } else if constexpr (L == Line::kGlyphs) {
    return put_glyph(out, mirror.at(x, y));
  } else {
    return put_danger(out, mirror.at(x, y));
  }
}

// Line x of kind L whole, without its line end; returns its end.
template <Line L>
char* put_line_fields(char* out, const Mirror& mirror, std::int32_t x) {
  for (std::int32_t y = 0; y < mirror.width; ++y) out = put_line_field<L>(out, mirror, x, y);
  return out;
}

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
    buffer_[used_++] = format::kLineEnd;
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
constexpr std::size_t kBandLineBytes = kLineCapacity + 5 * std::size_t{64};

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
  if (level >= kDigitFields.size()) [[unlikely]]
    return false;
  put_field(out, kDigitFields[level]);
  return true;
}

// Rows x0 .. x0 + rows - 1. Every glyph field, and every one-digit danger
// field, is a field wide, so field y of each line starts at kFieldWidth * y.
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
    *glyphs_end = format::kLineEnd;
    char* dangers_end = band.dangers[row] + offset;
    if (band.wide_levels[row]) {
      band.wide_levels[row] = false;
      dangers_end = put_line_fields<Line::kDangers>(band.dangers[row], mirror, x0 + row);
    }
    *dangers_end = format::kLineEnd;
    const std::size_t glyphs_length = offset + 1;
    const auto dangers_length = static_cast<std::size_t>(dangers_end - band.dangers[row]) + 1;
    for (const Line line : format::kRowLines) {
      switch (line) {
        case Line::kSeparator:
          trace::write(band.separator, band.separator_length);
          break;
        case Line::kGlyphs:
          trace::write(band.glyphs[row], glyphs_length);
          break;
        case Line::kDangers:
          trace::write(band.dangers[row], dangers_length);
          break;
      }
    }
  }
}

void dump_rows_by_bands(const Mirror& mirror) {
  char* separator_end = put_line_fields<Line::kSeparator>(band.separator, mirror, 0);
  *separator_end++ = format::kLineEnd;
  band.separator_length = static_cast<std::size_t>(separator_end - band.separator);
  std::int32_t x0 = 0;
  for (; mirror.height - x0 >= kBandRows; x0 += kBandRows) dump_band(mirror, x0, kBandRows);
  if (x0 < mirror.height) dump_band(mirror, x0, mirror.height - x0);
}

StreamedLine streamed_line;

template <Line L>
void stream_line(const Mirror& mirror, std::int32_t x) {
  streamed_line.write(mirror.width, [&](char* out, std::int32_t y) { return put_line_field<L>(out, mirror, x, y); });
}

// Rows too wide for the buffers: each line is written as it is built.
void dump_rows_line_by_line(const Mirror& mirror) {
  for (std::int32_t x = 0; x < mirror.height; ++x) {
    for (const Line line : format::kRowLines) {
      switch (line) {
        case Line::kSeparator:
          stream_line<Line::kSeparator>(mirror, x);
          break;
        case Line::kGlyphs:
          stream_line<Line::kGlyphs>(mirror, x);
          break;
        case Line::kDangers:
          stream_line<Line::kDangers>(mirror, x);
          break;
      }
    }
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
