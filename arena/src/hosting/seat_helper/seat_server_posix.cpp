// The seat server: started once per arena, helper and library file, it loads
// the library, calls nothing in it, and forks a seat for each of the arena's
// requests, as a child of the arena (CLONE_PARENT), which reaps it and kills
// it like a child it started. Each seat is a fresh process holding the
// library exactly as a fresh load leaves it (its globals as in the file, its
// constructors run once): nothing of one seat reaches another, and no seat
// pays for the loading (most of a seat's start). A server of sandboxed
// seats also prepares their sandbox's common part once (prepare_sandbox):
// its seats start in its namespaces, with the filter compiled.
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosting/library_seat.h"
#include "hosting/seat_helper/sandbox.h"
#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_helper/seat_service.h"
#include "hosting/seat_server_protocol.h"
#include "rules/errors.h"

namespace arena::seat {
namespace {

// In the forked seat: its own process group (so the arena can end it with
// its group; a group, not a session, which would cost a scheduler group),
// killed with the arena (the thread that started the server: one that
// lasts, see seat_launcher_posix.cpp), no privilege gained, its output the
// trace file.
[[noreturn]] void become_seat(int socket, const int (&descriptors)[seat_server::kDescriptors], Preloaded& preloaded,
                              pid_t arena) {
  close(socket);
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  // An arena that died before the death signal was armed never sends it.
  if (getppid() != arena) std::_Exit(kArenaGone);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  const int output = descriptors[0];
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  std::optional<platform::SharedChannel> channel = platform::SharedChannel::adopt(descriptors[3]);
  if (!channel) std::_Exit(kArenaGone);
  // The seat's process ends like the helper's own main would: the library's
  // and the C runtime's exit handlers run and standard output is flushed.
  std::exit(serve_seat(platform::PipeEnd(descriptors[1]), platform::PipeEnd(descriptors[2]), std::move(channel),
                       std::move(preloaded)));
}

}  // namespace

int run_seat_server(int socket, const std::filesystem::path& library, bool sandboxed) {
  const pid_t arena = getppid();
  Preloaded preloaded;
  if (!library.empty()) {
    std::error_code ignored;
    preloaded.file = std::filesystem::absolute(library, ignored);
    try {
      preloaded.instance = std::make_unique<LibraryInstance>(preloaded.file, std::filesystem::path());
    } catch (const SetupError&) {
      // Each seat tries for itself and tells the arena why it cannot.
    }
    // A library that started a thread while loading cannot be forked
    // safely: start again without loading it, each seat loading its own.
    if (thread_count() > 1) {
      std::string socket_text = std::to_string(socket);
      char self[] = "/proc/self/exe";
      char flag[] = "--server";
      char nothing[] = "";
      std::string mode(sandboxed ? seat_server::kSandboxedSeats : seat_server::kPlainSeats);
      char* argv[] = {self, flag, socket_text.data(), nothing, mode.data(), nullptr};
      execv(self, argv);
      return kArenaGone;
    }
  }
  if (sandboxed) prepare_sandbox(preloaded.instance != nullptr);
  for (;;) {
    int descriptors[seat_server::kDescriptors] = {-1, -1, -1, -1};
    if (!seat_server::receive_descriptors(socket, descriptors)) return 0;
    // clone rather than fork: the seat's parent is the arena. The server has
    // one thread and holds no lock here, so the child needs none of fork's
    // handlers.
    const long pid = syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) become_seat(socket, descriptors, preloaded, arena);
    for (int fd : descriptors) close(fd);
    const std::int64_t answer = pid > 0 ? pid : -1;
    ssize_t sent = 0;
    do {
      sent = send(socket, &answer, sizeof answer, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof answer)) return 0;
  }
}

}  // namespace arena::seat
