// Keys as the live view and the human seat read them, whatever the platform,
// and the bytes a terminal sends for them.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace arena::terminal {

struct Key {
  enum class Kind {
    kChar,  // a printable character in `ch`
    kUp,
    kDown,
    kLeft,
    kRight,
    kEnter,
    kEscape,
    kInterrupt,  // SIGINT or SIGTERM arrived: stop now
  };
  Kind kind = Kind::kChar;
  char ch = 0;

  bool is(char c) const { return kind == Kind::kChar && ch == c; }
  bool operator==(const Key&) const = default;
};

// Where keys come from: the terminal, or a script in tests.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, waiting at most `timeout`; nothing when none came.
  virtual std::optional<Key> next_key(std::chrono::milliseconds timeout) = 0;
};

// Splits what a terminal sent into keys: plain characters, Enter (CR or LF),
// arrows (ESC [ A..D and ESC O A..D). An escape sequence cut at the end of
// `bytes` is kept for the next call; a lone ESC is the Escape key.
class KeyDecoder {
 public:
  void feed(std::string_view bytes);
  // A lone ESC pending when no more bytes came: the Escape key.
  void flush();
  std::optional<Key> pop();

 private:
  std::vector<char> pending_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  void decode(bool at_end);
};

// A fixed list of keys, for tests: then nothing (each wait returns empty).
class ScriptedKeys final : public KeySource {
 public:
  explicit ScriptedKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}
  std::optional<Key> next_key(std::chrono::milliseconds) override {
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  std::size_t used() const { return next_; }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

inline Key char_key(char c) { return Key{Key::Kind::kChar, c}; }
inline Key special_key(Key::Kind kind) { return Key{kind, 0}; }

}  // namespace arena::terminal
