// The arena's side of the seat server: one per helper program, started on a
// thread that lives as long as the arena (a child's parent-death signal
// follows the thread that started its parent, and the seats are children of
// the server's parent), asked for each seat over a socket that carries the
// seat's descriptors.
#include "hosting/seat_launcher.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "hosting/seat_server_protocol.h"
#include "rules/errors.h"

namespace arena::platform {
namespace {

namespace fs = std::filesystem;

// Runs jobs on one thread that is never joined, so the processes it starts
// keep it as their parent thread for the life of the arena.
class LastingThread {
 public:
  static LastingThread& instance() {
    static LastingThread* const thread = new LastingThread;  // never destroyed: the thread never ends
    return *thread;
  }

  void run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> hold(mutex_);
    job_ = &job;
    done_ = false;
    wake_.notify_all();
    wake_.wait(hold, [this] { return done_; });
  }

 private:
  LastingThread() {
    std::thread([this] { loop(); }).detach();
  }

  void loop() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return job_ != nullptr; });
      (*job_)();
      job_ = nullptr;
      done_ = true;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  bool done_ = false;
};

class SeatServer {
 public:
  // Throws SetupError.
  SeatServer(const fs::path& helper, const fs::path& library, bool sandboxed) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
      throw SetupError(std::string("cannot make the seat server's socket: ") + std::strerror(errno));
    }
    socket_ = ends[0];
    std::string error;
    LastingThread::instance().run([&] { error = start(helper, library, sandboxed, ends[1], pid_); });
    close(ends[1]);
    if (!error.empty()) {
      close(socket_);
      socket_ = -1;
      throw SetupError(error);
    }
  }

  // Closing the socket ends the server; it is reaped, so its time counts
  // in the arena's children's.
  ~SeatServer() {
    if (socket_ >= 0) close(socket_);
    if (pid_ <= 0) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) return;
      if (std::chrono::steady_clock::now() >= until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  SeatServer(const SeatServer&) = delete;
  SeatServer& operator=(const SeatServer&) = delete;

  // The seat's pid, or -1 when the server is gone.
  long fork_seat(const int (&descriptors)[seat_server::kDescriptors]) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (socket_ < 0) return -1;
    if (!seat_server::send_descriptors(socket_, descriptors)) return -1;
    std::int64_t pid = -1;
    for (;;) {
      const ssize_t got = recv(socket_, &pid, sizeof pid, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got != static_cast<ssize_t>(sizeof pid)) pid = -1;
      break;
    }
    return static_cast<long>(pid);
  }

 private:
  // On the lasting thread. Builds everything before fork: after it, only
  // async-signal-safe calls.
  static std::string start(const fs::path& helper, const fs::path& library, bool sandboxed, int server_end,
                           pid_t& started) {
    std::string path = helper.string();
    std::string flag = "--server";
    std::string socket_text = std::to_string(server_end);
    std::string library_text = library.string();
    std::string mode = sandboxed ? seat_server::kSandboxedSeats : seat_server::kPlainSeats;
    char* argv[] = {path.data(), flag.data(), socket_text.data(), library_text.data(), mode.data(), nullptr};
    // The loader binds every symbol of the runtime libraries in the server,
    // once, rather than lazily in each seat it forks (a lookup and a written
    // page apiece in every seat).
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    std::string bind_now = "LD_BIND_NOW=1";
    if (getenv("LD_BIND_NOW") == nullptr) environment.push_back(bind_now.data());
    environment.push_back(nullptr);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
      }
      close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
      fcntl(server_end, F_SETFD, 0);
      execve(path.c_str(), argv, environment.data());
      _exit(127);
    }
    const int error = errno;
    if (nothing >= 0) close(nothing);
    if (pid < 0) return "cannot start '" + path + "': " + std::strerror(error);
    started = pid;
    return {};
  }

  std::mutex mutex_;
  int socket_ = -1;
  pid_t pid_ = -1;
};

// A server holds the library as it was when it started: a file changed
// since (a new build) is another key. Sandboxed seats have their own.
struct ServerKey {
  fs::path helper;
  fs::path library;
  bool sandboxed = true;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  auto operator<=>(const ServerKey&) const = default;
};

ServerKey key_of(const fs::path& helper, const fs::path& library, bool sandboxed) {
  std::error_code ignored;
  ServerKey key{helper, fs::absolute(library, ignored), sandboxed};
  struct stat info {};
  if (stat(key.library.c_str(), &info) == 0) {
    key.device = info.st_dev;
    key.inode = info.st_ino;
    key.size = info.st_size;
    key.modified_ns = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  }
  return key;
}

struct Servers {
  std::mutex mutex;
  std::map<ServerKey, std::shared_ptr<SeatServer>> running;
};

// Never destroyed (a seat may start on another thread while the arena
// exits); the servers are ended and reaped at exit instead.
Servers& servers() {
  static Servers* const all = [] {
    auto* made = new Servers;
    std::atexit([] {
      Servers& s = servers();
      if (!s.mutex.try_lock()) return;  // a seat is starting: leave the servers to end with the arena
      s.running.clear();
      s.mutex.unlock();
    });
    return made;
  }();
  return *all;
}

// Seats of one server are started one at a time (its socket's lock), those
// of different servers at once. A server that went away (`gone`) is
// replaced.
std::shared_ptr<SeatServer> server_for(const ServerKey& key, const SeatServer* gone) {
  Servers& all = servers();
  std::lock_guard<std::mutex> hold(all.mutex);
  std::shared_ptr<SeatServer>& server = all.running[key];
  if (!server || server.get() == gone) server = std::make_shared<SeatServer>(key.helper, key.library, key.sandboxed);
  return server;
}

struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

}  // namespace

std::unique_ptr<ChildProcess> start_seat_process(const fs::path& helper, const fs::path& library,
                                                 const ChildOutputFile& output, const SharedChannel& channel,
                                                 std::uint64_t, bool sandboxed) {
  Pipe to;
  Pipe from;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw SetupError(std::string("cannot make a pipe: ") + std::strerror(errno));
  to.read = ends[0];
  to.write = ends[1];
  if (pipe2(ends, O_CLOEXEC) != 0) throw SetupError(std::string("cannot make a pipe: ") + std::strerror(errno));
  from.read = ends[0];
  from.write = ends[1];
  const int descriptors[seat_server::kDescriptors] = {static_cast<int>(output.native()), to.read, from.write,
                                                      static_cast<int>(channel.region())};
  const ServerKey key = key_of(helper, library, sandboxed);
  std::shared_ptr<SeatServer> server = server_for(key, nullptr);
  long pid = server->fork_seat(descriptors);
  if (pid <= 0) pid = server_for(key, server.get())->fork_seat(descriptors);
  if (pid <= 0) throw SetupError("cannot start '" + helper.string() + "': the seat server is gone");
  // Its own process group, set by its parent as well as by itself, so that
  // a kill of the group reaches it however soon it comes.
  setpgid(static_cast<pid_t>(pid), static_cast<pid_t>(pid));
  auto child =
      std::make_unique<ChildProcess>(pid, PipeEnd(std::exchange(to.write, -1)), PipeEnd(std::exchange(from.read, -1)));
  return child;
}

PipeEnd::Native seat_liveness(ChildProcess& child) { return child.from_child().native(); }

}  // namespace arena::platform
