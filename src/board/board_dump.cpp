#include "board/board_dump.h"

#include <cstring>

#include "host/content_codes.h"
#include "host/exception_barrier.h"
#include "host/trace.h"
#include "host/world_state.h"

namespace ia {
namespace {

// Collects one line of the dump and writes it with a single call; a line
// longer than the buffer goes out in several writes, with the same bytes.
class LineWriter {
 public:
  void append(const char* text, std::size_t length) {
    if (used_ + length > sizeof buffer_) flush();
    std::memcpy(buffer_ + used_, text, length);
    used_ += length;
  }

  // " %1d   |" without a printf per cell.
  void append_danger(std::int32_t level) {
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

 private:
  void flush() {
    if (used_ != 0) trace::write(buffer_, used_);
    used_ = 0;
  }

  char buffer_[16384];
  std::size_t used_ = 0;
};

LineWriter writer;

}  // namespace

void dump_board() {
  for (std::int32_t x = 0; x < HAUTEUR; ++x) {
    for (std::int32_t y = 0; y < LARGEUR; ++y) writer.append("-----+", codes::kGlyphWidth);
    writer.end_line();
    for (std::int32_t y = 0; y < LARGEUR; ++y) writer.append(codes::glyph(cell(x, y).contenu), codes::kGlyphWidth);
    writer.end_line();
    for (std::int32_t y = 0; y < LARGEUR; ++y) writer.append_danger(cell(x, y).boom);
    writer.end_line();
  }
}

}  // namespace ia

void draw_map() {
  ia::behind_barrier([] {
    if (ia::world_ready()) ia::dump_board();
  });
}
