#include "commands/terminal/keys.h"

namespace arena::terminal {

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
  std::size_t i = 0;
  while (i < pending_.size()) {
    const char c = pending_[i];
    if (c == '\x1b') {
      if (i + 1 >= pending_.size()) {
        if (!at_end) break;  // perhaps the start of a sequence
        keys_.push_back(special_key(Key::Kind::kEscape));
        ++i;
        continue;
      }
      const char introducer = pending_[i + 1];
      if (introducer != '[' && introducer != 'O') {
        keys_.push_back(special_key(Key::Kind::kEscape));
        ++i;
        continue;
      }
      // ESC [ then parameters (digits, ';') then a final byte.
      std::size_t end = i + 2;
      while (end < pending_.size() && ((pending_[end] >= '0' && pending_[end] <= '9') || pending_[end] == ';')) ++end;
      if (end >= pending_.size()) {
        if (!at_end) break;
        i = end;  // a cut sequence: dropped
        continue;
      }
      switch (pending_[end]) {
        case 'A':
          keys_.push_back(special_key(Key::Kind::kUp));
          break;
        case 'B':
          keys_.push_back(special_key(Key::Kind::kDown));
          break;
        case 'C':
          keys_.push_back(special_key(Key::Kind::kRight));
          break;
        case 'D':
          keys_.push_back(special_key(Key::Kind::kLeft));
          break;
        default:
          break;  // other function keys mean nothing here
      }
      i = end + 1;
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
