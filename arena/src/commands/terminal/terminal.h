// The live terminal: the alternate screen (the scrollback stays as it was),
// keys read one at a time, and the terminal put back as it was on every way
// out: the end, an error (the destructor), SIGINT or SIGTERM (a first signal
// asks the program to stop, a second one restores the terminal and ends it at
// once), and a suspension (Ctrl-Z, then fg). One source per platform.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "commands/terminal/keys.h"

namespace arena::terminal {

struct Size {
  int rows = 24;
  int columns = 80;
  bool operator==(const Size&) const = default;
};

bool stdin_is_terminal();
bool stdout_is_terminal();
// Colour on a terminal, unless the NO_COLOR variable is set and not empty.
bool colour_wanted();

class Screen final : public KeySource {
 public:
  // `keys`: read keys from standard input (a terminal) in raw mode. Throws
  // SetupError with the system's reason when the terminal cannot be set up.
  explicit Screen(bool keys);
  ~Screen() override;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Size size() const;
  bool has_keys() const { return keys_; }
  // Writes a whole frame at once.
  void draw(std::string_view frame);
  // A key, or Key::Kind::kInterrupt once SIGINT or SIGTERM came. Returns
  // early, empty, when the window was resized or the program resumed.
  std::optional<Key> next_key(std::chrono::milliseconds timeout) override;
  // True once after a resize or a resume: the frame must be drawn again.
  bool take_redraw();

 private:
  bool keys_;
  KeyDecoder decoder_;
};

// SIGINT or SIGTERM received while a Screen was open, or 0.
int stop_signal();
// Ends the process as the signal would have (after the caller cleaned up).
[[noreturn]] void end_by_signal(int signal);

}  // namespace arena::terminal
