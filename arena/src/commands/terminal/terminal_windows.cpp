// The live terminal on Windows: the console's VT mode for the alternate
// screen where the console has one, keys from the console with _kbhit and
// _getch, Ctrl-C through a console handler.
#include <conio.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "commands/terminal/terminal.h"

namespace arena::terminal {
namespace {

// kEnter is written by the constructor and kLeave by the destructor; sizeof minus one leaves out
// the terminating null byte.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// Written from the console handler's thread. The interlocked exchange lets only the first event
// set it, to SIGINT whatever the event was.
volatile LONG g_stop_signal = 0;
DWORD g_saved_output_mode = 0;
// True only when GetConsoleMode succeeded, that is when output is a console, so the destructor
// restores only a mode it read.
bool g_output_mode_saved = false;

// The first Ctrl-C, Ctrl-Break or close event is swallowed and recorded. A later one returns
// FALSE, as do all other events, so they go on to the next handler in the chain.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (InterlockedCompareExchange(&g_stop_signal, SIGINT, 0) != 0) return FALSE;  // twice: the default
  return TRUE;
}

// Each write is flushed, so a frame reaches the console whole and before any later output.
void put(const char* text, std::size_t size) {
  std::fwrite(text, 1, size, stdout);
  std::fflush(stdout);
}

}  // namespace

bool stdin_is_terminal() { return _isatty(_fileno(stdin)) != 0; }
bool stdout_is_terminal() { return _isatty(_fileno(stdout)) != 0; }

bool colour_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || no_colour[0] == '\0';
}

Screen::Screen(bool keys) : keys_(keys) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(out, &g_saved_output_mode)) {
    g_output_mode_saved = true;
    SetConsoleMode(out, g_saved_output_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  g_stop_signal = 0;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  put(kEnter, sizeof kEnter - 1);
}

Screen::~Screen() {
  put(kLeave, sizeof kLeave - 1);
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (g_output_mode_saved) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), g_saved_output_mode);
  g_output_mode_saved = false;
}

Size Screen::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return {};
  // The visible window, not the whole buffer. Bottom and Right are inclusive, so Top 0 and Bottom
  // 29 give 30 rows.
  return {info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
}

void Screen::draw(std::string_view frame) { put(frame.data(), frame.size()); }

// Nothing here flags a resize or resume, so no redraw is ever requested.
bool Screen::take_redraw() { return false; }

// Checks for a stop, then for a waiting key, every 15 ms until the deadline. The deadline is
// checked only when no key is waiting, so a timeout of zero still gets one look at the keyboard.
std::optional<Key> Screen::next_key(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (g_stop_signal != 0) return special_key(Key::Kind::kInterrupt);
    if (keys_ && _kbhit()) {
      const int c = _getch();
      // A 0 or 0xE0 byte starts a two-byte key, and the second byte picks the arrow. Other keys of
      // this kind are dropped, and the loop looks again.
      if (c == 0 || c == 0xE0) {
        switch (_getch()) {
          case 72:
            return special_key(Key::Kind::kUp);
          case 80:
            return special_key(Key::Kind::kDown);
          case 75:
            return special_key(Key::Kind::kLeft);
          case 77:
            return special_key(Key::Kind::kRight);
          default:
            continue;
        }
      }
      if (c == '\r' || c == '\n') return special_key(Key::Kind::kEnter);
      if (c == 27) return special_key(Key::Kind::kEscape);
      // Other control characters and bytes outside printable ASCII are dropped.
      if (c >= 0x20 && c < 0x7f) return char_key(static_cast<char>(c));
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

int stop_signal() { return static_cast<int>(g_stop_signal); }

void end_by_signal(int) {
  std::fflush(stdout);
  std::fflush(stderr);
  // The signal number is not used; the process always ends with the console's Ctrl-C exit status.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace arena::terminal
