// ChildProcess on Linux: fork and exec, every descriptor but the child's own
// closed on exec. The child leads a session of its own, so it and anything it
// starts are killed as one process group, and it dies with the arena.
#include "hosting/child_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "rules/errors.h"

namespace arena::platform {

const char* seat_helper_file_name() { return "arena_seat"; }

ChildOutputFile::ChildOutputFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw SetupError("cannot write the trace file '" + file.string() + "': " + std::strerror(errno));
  native_ = fd;
}

ChildOutputFile::~ChildOutputFile() { close(static_cast<int>(native_)); }

std::uint64_t ChildOutputFile::size() const {
  struct stat info {};
  if (fstat(static_cast<int>(native_), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

namespace {

// Once per arena process, before its first child: its memory and descriptors
// are closed to other processes of its user (/proc/<pid>/mem, /proc/<pid>/fd
// need the process to be dumpable), and processes orphaned by a seat (a
// library's grandchildren) come to it, so that it can reap them.
void protect_host_process() {
  static std::once_flag once;
  std::call_once(once, [] {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  });
}

// After its leader is reaped, reaps the rest of a killed group as its
// members die and come to the arena (a second at most: SIGKILL is prompt).
void reap_group(pid_t group) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    int status = 0;
    if (waitpid(-group, &status, WNOHANG) > 0) continue;
    if ((::kill(-group, 0) != 0 && errno == ESRCH) || std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool has_ended(pid_t pid) {
  siginfo_t info{};
  const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  return (waited == 0 && info.si_pid == pid) || (waited < 0 && errno != EINTR);
}

// Waits, without reaping it, until the child has ended or `until` has come:
// on a pidfd, which wakes the arena the moment the child ends (a seat ends
// within a fraction of a millisecond of being told to); where the kernel
// offers none (before 5.3, or under valgrind), by looking every millisecond.
void await_end(pid_t pid, std::chrono::steady_clock::time_point until) {
  static std::atomic<bool> no_pidfd{false};  // asked once: valgrind warns at each call it does not know
  const int pidfd = no_pidfd ? -1 : static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0 && errno == ENOSYS) no_pidfd = true;
  if (pidfd < 0) {
    while (!has_ended(pid) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return;
  }
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{pidfd, POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
    if (ready > 0 || (ready < 0 && errno != EINTR)) break;
  }
  close(pidfd);
}

}  // namespace

std::string ChildExit::text() const {
  return (crashed ? "crashed (signal " : "exited with status ") + std::to_string(code) + (crashed ? ")" : "");
}

// The memory limit is the helper's to set on Linux (RLIMIT_AS, in its
// sandbox), after it has loaded the library.
ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOutputFile& output, std::uint64_t) {
  // Every descriptor is made close-on-exec, so a child started on another
  // thread at the same moment inherits none of this one's pipe ends.
  int to[2];
  int from[2];
  if (pipe2(to, O_CLOEXEC) != 0) throw SetupError(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (pipe2(from, O_CLOEXEC) != 0) {
    const int error = errno;
    close(to[0]);
    close(to[1]);
    throw SetupError(std::string("cannot make a pipe: ") + std::strerror(error));
  }
  to_child_ = PipeEnd(to[1]);
  from_child_ = PipeEnd(from[0]);
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = static_cast<int>(output.native());
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  protect_host_process();
  const pid_t arena = getpid();
  std::string path = program.string();
  std::string flag = "--pipes";
  std::string read_end = std::to_string(to[0]);
  std::string write_end = std::to_string(from[1]);
  char* argv[] = {path.data(), flag.data(), read_end.data(), write_end.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own (so one kill reaches everything it starts), death
    // with the thread that started it, no privilege gained through exec. If
    // the arena died before the death signal was armed, it would never come.
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != arena) _exit(127);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (nothing >= 0) dup2(nothing, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // Descriptors the arena opened without close-on-exec (a match log, say)
    // stay out of the child too.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    fcntl(to[0], F_SETFD, 0);
    fcntl(from[1], F_SETFD, 0);
    execv(path.c_str(), argv);
    _exit(127);
  }
  const int error = errno;
  if (nothing >= 0) close(nothing);
  close(to[0]);
  close(from[1]);
  if (pid < 0) throw SetupError("cannot start '" + path + "': " + std::strerror(error));
  id_ = static_cast<long>(pid);
  // The arena's ends wait with poll, never past a deadline (see PipeEnd).
  fcntl(to[1], F_SETFL, O_NONBLOCK);
  fcntl(from[0], F_SETFL, O_NONBLOCK);
}

// The seat server's children: the arena is their parent (CLONE_PARENT), so
// it protects itself as for a child it forks, and its ends wait with poll.
ChildProcess::ChildProcess(long id, PipeEnd to_child, PipeEnd from_child)
    : to_child_(std::move(to_child)), from_child_(std::move(from_child)), id_(id) {
  protect_host_process();
  fcntl(static_cast<int>(to_child_.native()), F_SETFL, O_NONBLOCK);
  fcntl(static_cast<int>(from_child_.native()), F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  if (!exit_) {
    kill();
    wait(std::chrono::milliseconds(0));
  }
}

// The whole process group: the child and whatever it started. Never after
// the child is reaped: its id may then belong to another process.
void ChildProcess::kill() {
  if (!exit_) ::kill(-static_cast<pid_t>(id_), SIGKILL);
}

ChildExit ChildProcess::wait(std::chrono::milliseconds grace) {
  if (exit_) return *exit_;
  to_child_.close();
  from_child_.close();
  const pid_t pid = static_cast<pid_t>(id_);
  // The child is waited for without being reaped, so that its id still names
  // its group when the group is killed; then it is reaped.
  await_end(pid, std::chrono::steady_clock::now() + grace);
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  reap_group(pid);
  ChildExit ended;
  if (WIFSIGNALED(status)) {
    ended.crashed = true;
    ended.code = static_cast<unsigned long>(WTERMSIG(status));
    ended.passed_file_size_cap = WTERMSIG(status) == SIGXFSZ;
  } else if (WIFEXITED(status)) {
    ended.code = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  exit_ = ended;
  return ended;
}

}  // namespace arena::platform
