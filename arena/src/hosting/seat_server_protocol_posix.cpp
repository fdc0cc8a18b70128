/*
 * Passes a seat's four descriptors over a Unix socket as one SCM_RIGHTS control message carrying a
 * single tagged data byte. Both ends build a control buffer of the same size, so the receiver can
 * tell a whole packet from a truncated or foreign one.
 */
#include "hosting/seat_server_protocol.h"

#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace arena::seat_server {
namespace {
// The one data byte: ancillary data needs at least one byte of real data to travel with, and the
// receiver checks the tag.
constexpr char kTag = 'S';
constexpr std::size_t kRightsBytes = sizeof(int) * kDescriptors;
}  // namespace

bool send_descriptors(int socket, const int (&descriptors)[kDescriptors]) {
  char tag = kTag;
  iovec data{&tag, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(kRightsBytes)] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(kRightsBytes);
  std::memcpy(CMSG_DATA(rights), descriptors, kRightsBytes);
  for (;;) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE; EINTR retries, and
    // anything but one byte sent is false.
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    return sent == 1;
  }
}

bool receive_descriptors(int socket, int (&descriptors)[kDescriptors]) {
  char tag = 0;
  iovec data{&tag, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(kRightsBytes)] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = 0;
  do {
    // MSG_CMSG_CLOEXEC marks the received descriptors close-on-exec as they arrive.
    got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return false;
  const cmsghdr* rights = CMSG_FIRSTHDR(&message);
  const bool whole = tag == kTag && rights != nullptr && rights->cmsg_level == SOL_SOCKET &&
                     rights->cmsg_type == SCM_RIGHTS && rights->cmsg_len == CMSG_LEN(kRightsBytes) &&
                     (message.msg_flags & MSG_CTRUNC) == 0;
  // Descriptors that arrived belong to this process even when the packet is refused, so they are
  // closed rather than left open; received starts at -1 so missing ones are skipped.
  if (rights != nullptr && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS) {
    const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    int received[kDescriptors] = {-1, -1, -1, -1};
    std::memcpy(received, CMSG_DATA(rights), std::min(count, std::size_t{kDescriptors}) * sizeof(int));
    for (int i = 0; i < kDescriptors; ++i) {
      if (whole) {
        descriptors[i] = received[i];
      } else if (received[i] >= 0) {
        close(received[i]);
      }
    }
  }
  return whole;
}

}  // namespace arena::seat_server
