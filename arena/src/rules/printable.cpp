/*
 * Makes outside text safe to print. It walks the text a byte at a time, copies printable ASCII as
 * is, writes newline, return and tab as two-character escapes, and writes other C0 controls and
 * DEL as \xNN. A multibyte sequence is checked against the UTF-8 rules and copied whole. An
 * invalid lead byte or a C1 control is escaped byte by byte instead.
 */
#include "rules/printable.h"

namespace arena {
namespace {

// Lowercase hex, so the byte 0x1B becomes the four characters \x1b.
void escape_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// The length of the valid UTF-8 sequence at text[at], or 0.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  // Leads C0 and C1 would only encode overlong two-byte forms, so they fall through to the invalid
  // case. The narrowed second-byte bounds reject, for example, E0 80 80.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned min_second = 0x80;
  unsigned max_second = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) min_second = 0xA0;  // overlong
    if (lead == 0xED) max_second = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min_second = 0x90;  // overlong
    if (lead == 0xF4) max_second = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[at + k]);
    const unsigned low = k == 1 ? min_second : 0x80;
    const unsigned high = k == 1 ? max_second : 0xBF;
    if (byte < low || byte > high) return 0;
  }
  return length;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x80) {
      escape_byte(out, byte);  // C0 controls and DEL
    } else {
      const std::size_t length = utf8_length(text, at);
      // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
      const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
      // An invalid lead escapes just that byte, and decoding resumes at the next one. A C1 control
      // escapes both of its bytes.
      if (length == 0 || c1) {
        const std::size_t bytes = length == 0 ? 1 : length;
        for (std::size_t k = 0; k < bytes; ++k) escape_byte(out, static_cast<unsigned char>(text[at + k]));
        at += bytes;
      } else {
        out.append(text.substr(at, length));
        at += length;
      }
      continue;
    }
    // Reached after the newline, return, tab and C0 branches, each of which consumed one byte.
    ++at;
  }
  return out;
}

}  // namespace arena
