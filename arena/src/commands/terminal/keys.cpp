#include "commands/terminal/keys.h"

namespace arena::terminal {

namespace {

// decode_escape's answer when the sequence may go on in bytes not yet come.
constexpr std::size_t kNeedMore = std::string_view::npos;

bool is_parameter(char c) { return (c >= '0' && c <= '9') || c == ';'; }

// The key an arrow sequence's final byte names; nothing for other function keys.
std::optional<Key> arrow_key(char final_byte) {
  switch (final_byte) {
    case 'A':
      return special_key(Key::Kind::kUp);
    case 'B':
      return special_key(Key::Kind::kDown);
    case 'C':
      return special_key(Key::Kind::kRight);
    case 'D':
      return special_key(Key::Kind::kLeft);
    default:
      return std::nullopt;  // other function keys mean nothing here
  }
}

// Decodes the escape sequence at `i` (an ESC) into `keys`: the index just
// past it, or kNeedMore when it may be cut and more bytes can come.
std::size_t decode_escape(std::string_view pending, std::size_t i, bool at_end, std::vector<Key>& keys) {
  if (i + 1 >= pending.size()) {
    if (!at_end) return kNeedMore;  // perhaps the start of a sequence
    keys.push_back(special_key(Key::Kind::kEscape));
    return i + 1;
  }
  const char introducer = pending[i + 1];
  if (introducer != '[' && introducer != 'O') {
    keys.push_back(special_key(Key::Kind::kEscape));
    return i + 1;
  }
  // ESC [ then parameters (digits, ';') then a final byte.
  std::size_t end = i + 2;
  while (end < pending.size() && is_parameter(pending[end])) ++end;
  if (end >= pending.size()) {
    if (!at_end) return kNeedMore;
    return end;  // a cut sequence: dropped
  }
  if (const std::optional<Key> key = arrow_key(pending[end])) keys.push_back(*key);
  return end + 1;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  decode(false);
}

void KeyDecoder::flush() { decode(true); }

std::optional<Key> KeyDecoder::pop() {
  if (next_ >= keys_.size()) {
    keys_.clear();
    next_ = 0;
    return std::nullopt;
  }
  return keys_[next_++];
}

void KeyDecoder::decode(bool at_end) {
  const std::string_view pending(pending_.data(), pending_.size());
  std::size_t i = 0;
  while (i < pending.size()) {
    const char c = pending[i];
    if (c == '\x1b') {
      const std::size_t next = decode_escape(pending, i, at_end, keys_);
      if (next == kNeedMore) break;
      i = next;
      continue;
    }
    if (c == '\r' || c == '\n') {
      keys_.push_back(special_key(Key::Kind::kEnter));
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f') {
      keys_.push_back(char_key(c));
    }
    ++i;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace arena::terminal
