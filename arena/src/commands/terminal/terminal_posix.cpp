// The live terminal on POSIX systems: termios raw input, poll() with a wake
// pipe for signals, TIOCGWINSZ for the size.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/terminal/terminal.h"
#include "rules/errors.h"

namespace arena::terminal {
namespace {

// kEnter is written when the screen opens and again on resume after a suspension; kLeave is
// written by restore_now on every way out. Both are written with sizeof minus one, so the
// terminating null byte is never sent.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// Shared with the signal handlers, so plain globals of async-signal-safe use.
volatile sig_atomic_t g_stop_signal = 0;
// Set by SIGWINCH and by the resume after SIGTSTP. While it is set, next_key returns empty at
// once, and take_redraw clears it.
volatile sig_atomic_t g_redraw = 0;
// The handler does nothing unless this is 1. The constructor sets it only after raw mode is in
// place, and the destructor clears it only after putting the earlier handlers back.
volatile sig_atomic_t g_open = 0;
// Set to 1 only when the Screen reads keys, so restore_now and enter_now change the termios mode
// only if the constructor changed it.
volatile sig_atomic_t g_raw = 0;
// The wake pipe. A handler writes one byte to the write end, so a poll in next_key that waits on
// the read end returns at once; -1 means no pipe, and wake writes nothing.
int g_wake[2] = {-1, -1};
termios g_saved_mode{};
termios g_raw_mode{};
// The dispositions in place before the constructor, index for index with kSignals; the destructor
// puts them back.
struct sigaction g_previous[4];
constexpr int kSignals[4] = {SIGINT, SIGTERM, SIGTSTP, SIGWINCH};

// Retries after EINTR and continues after a partial write; any other error gives up on the rest of
// the text.
void write_all(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Runs inside signal handlers, so it keeps errno for the interrupted code. The pipe is
// non-blocking, so a full pipe makes the write fail instead of stalling the handler; a byte
// already waiting wakes poll anyway.
void wake() {
  const int saved = errno;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  }
  errno = saved;
}

void restore_now() {
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  write_all(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
}

void enter_now() {
  if (g_raw) tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode);
  write_all(STDOUT_FILENO, kEnter, sizeof kEnter - 1);
}

// SIGWINCH only flags a redraw. SIGTSTP suspends the process and returns after the resume. SIGINT
// and SIGTERM are recorded the first time; the second time they end the process.
void on_signal(int signal) {
  if (!g_open) return;
  switch (signal) {
    case SIGWINCH:
      g_redraw = 1;
      wake();
      return;
    case SIGTSTP: {
      // Stop with the terminal as the shell expects it; put the screen back
      // on resume.
      const int saved = errno;
      // SIGTSTP is blocked while its own handler runs, so it must be unblocked with the default
      // action in place; raise then stops the process right here, and execution continues below
      // after `fg`.
      restore_now();
      ::signal(SIGTSTP, SIG_DFL);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      raise(SIGTSTP);
      // signal(SIG_DFL) replaced this handler, so it is installed again for the next Ctrl-Z.
      struct sigaction again {};
      again.sa_handler = on_signal;
      sigemptyset(&again.sa_mask);
      sigaction(SIGTSTP, &again, nullptr);
      // Back to raw mode and the alternate screen; the redraw flag makes next_key return empty, so
      // the caller paints a fresh frame.
      enter_now();
      g_redraw = 1;
      wake();
      errno = saved;
      return;
    }
    default:
      // The first signal is only recorded. The program sees it through stop_signal or a kInterrupt
      // key and stops at its own pace.
      if (g_stop_signal == 0) {
        g_stop_signal = signal;
        wake();
        return;
      }
      // Asked twice: the program is stuck somewhere; leave at once.
      restore_now();
      ::signal(signal, SIG_DFL);
      // The signal stays blocked until this handler returns; it is then delivered with its default
      // action, ending the process.
      raise(signal);
  }
}

// Reads errno when called, so a caller that makes other system calls first must put errno back, as
// the constructor does after closing the pipe.
[[noreturn]] void fail(const std::string& what) { throw SetupError(what + ": " + std::strerror(errno)); }

}  // namespace

bool stdin_is_terminal() { return isatty(STDIN_FILENO) == 1; }
bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool colour_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || no_colour[0] == '\0';
}

// The saved mode is read before the raw mode is derived from it. The pipe exists before raw mode
// is set, so a failure can close it. g_open and the handlers come last, so a handler never
// restores a mode that was not yet saved.
Screen::Screen(bool keys) : keys_(keys) {
  if (keys_) {
    if (tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) fail("cannot read keys from standard input");
    g_raw_mode = g_saved_mode;
    // Keys as they are typed, unechoed; signals (Ctrl-C, Ctrl-Z) still work.
    g_raw_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With IXON off, Ctrl-S and Ctrl-Q arrive as keys. With ICRNL off, CR arrives as CR; the
    // decoder takes either CR or LF as Enter.
    g_raw_mode.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    // With VMIN and VTIME at zero, read returns whatever is waiting, even nothing, and never
    // blocks; poll does all the waiting.
    g_raw_mode.c_cc[VMIN] = 0;
    g_raw_mode.c_cc[VTIME] = 0;
  }
  if (pipe(g_wake) != 0) fail("cannot make a pipe");
  // Close-on-exec keeps the pipe out of child processes. Non-blocking keeps wake from stalling a
  // handler and lets the drain loop in next_key stop when the pipe is empty.
  for (const int fd : g_wake) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  g_stop_signal = 0;
  g_redraw = 0;
  std::fflush(stdout);
  if (keys_ && tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode) != 0) {
    // close may change errno, so it is saved for fail's message.
    const int error = errno;
    ::close(g_wake[0]);
    ::close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
    errno = error;
    fail("cannot set the terminal's input mode");
  }
  g_raw = keys_ ? 1 : 0;
  g_open = 1;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  write_all(STDOUT_FILENO, kEnter, sizeof kEnter - 1);
}

// The handlers are put back and g_open cleared before the terminal is restored, so a late signal
// cannot switch raw mode on again during teardown.
Screen::~Screen() {
  std::fflush(stdout);
  for (std::size_t i = 0; i < 4; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_open = 0;
  restore_now();
  g_raw = 0;
  ::close(g_wake[0]);
  ::close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
}

Size Screen::size() const {
  winsize w{};
  // A failed ioctl or a zero dimension gives the default 24 by 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return {};
  return {w.ws_row, w.ws_col};
}

void Screen::draw(std::string_view frame) {
  // stdio output still buffered would otherwise reach the terminal after this direct write.
  std::fflush(stdout);
  write_all(STDOUT_FILENO, frame.data(), frame.size());
}

bool Screen::take_redraw() {
  if (!g_redraw) return false;
  g_redraw = 0;
  return true;
}

// Keys left in the decoder from an earlier read come first: a read of "ab" gives 'a' now and 'b'
// on the next call, with no poll. Then a pending stop, then a pending redraw, and only then a
// wait.
std::optional<Key> Screen::next_key(std::chrono::milliseconds timeout) {
  if (auto key = decoder_.pop()) return key;
  if (g_stop_signal != 0) return special_key(Key::Kind::kInterrupt);
  if (g_redraw) return std::nullopt;
  pollfd fds[2] = {{g_wake[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  // Without keys only the wake pipe is polled, so the call just waits for the timeout or a signal.
  const int count = keys_ ? 2 : 1;
  const int ready = poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
  // Several signals may each have written a byte; all of them are drained so the next poll blocks
  // again.
  if (fds[0].revents != 0) {
    char drain[64];
    while (::read(g_wake[0], drain, sizeof drain) > 0) {
    }
  }
  if (g_stop_signal != 0) return special_key(Key::Kind::kInterrupt);
  if (ready <= 0 || !keys_ || (fds[1].revents & POLLIN) == 0) return std::nullopt;
  char bytes[64];
  const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) return std::nullopt;
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
  // The rest of an escape sequence follows at once, or it was a lone ESC.
  pollfd more{STDIN_FILENO, POLLIN, 0};
  // If no more bytes are waiting right now, a trailing lone ESC becomes the Escape key; if more
  // are waiting, a cut sequence stays pending for the next read.
  if (poll(&more, 1, 0) == 0) decoder_.flush();
  return decoder_.pop();
}

int stop_signal() { return g_stop_signal; }

void end_by_signal(int signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::signal(signal, SIG_DFL);
  raise(signal);
  // Reached only if raise returns; the code is 128 plus the signal number, e.g. 130 for SIGINT
  // (2).
  std::_Exit(128 + signal);
}

}  // namespace arena::terminal
