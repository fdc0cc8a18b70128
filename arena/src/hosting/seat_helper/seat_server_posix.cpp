// The seat server: started once per arena and helper, it waits for the
// arena's requests and forks a seat for each, as a child of the arena
// (CLONE_PARENT), which reaps it and kills it like a child it started. Each
// seat then loads its library from the file itself: a fresh load in a fresh
// process, nothing shared with another seat but the server's untouched image.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "hosting/seat_helper/seat_service.h"
#include "hosting/seat_server_protocol.h"

namespace arena::seat {
namespace {

// In the forked seat: its own session (so the arena can end it with its
// group), killed with the arena, its output the trace file.
[[noreturn]] void become_seat(int socket, const int (&descriptors)[seat_server::kDescriptors]) {
  close(socket);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setsid();
  const int output = descriptors[0];
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  std::optional<platform::SharedChannel> channel = platform::SharedChannel::adopt(descriptors[3]);
  if (!channel) std::_Exit(kArenaGone);
  // The seat's process ends like the helper's own main would: the library's
  // and the C runtime's exit handlers run and standard output is flushed.
  std::exit(serve_seat(platform::PipeEnd(descriptors[1]), platform::PipeEnd(descriptors[2]), std::move(channel)));
}

}  // namespace

int run_seat_server(int socket) {
  for (;;) {
    int descriptors[seat_server::kDescriptors] = {-1, -1, -1, -1};
    if (!seat_server::receive_descriptors(socket, descriptors)) return 0;
    // clone rather than fork: the seat's parent is the arena. The server has
    // one thread and holds no lock here, so the child needs none of fork's
    // handlers.
    const long pid = syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) become_seat(socket, descriptors);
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
