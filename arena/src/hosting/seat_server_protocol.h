// Between the arena and its seat server (Linux), started as
//   arena_seat --server <socket> <library> --sandboxed|--plain
// (its seats all ask for the sandbox, or none does): per seat, the arena sends
// one packet carrying the seat's descriptors, and the server answers with the
// seat's process id (int64, -1 when it could not fork).
#pragma once

namespace arena::seat_server {

inline constexpr const char* kSandboxedSeats = "--sandboxed";
inline constexpr const char* kPlainSeats = "--plain";

// The trace file (standard output and error), the pipe from the arena, the
// pipe to the arena, the channel's shared memory.
inline constexpr int kDescriptors = 4;

bool send_descriptors(int socket, const int (&descriptors)[kDescriptors]);
// False at the end of the socket (the arena is gone) or for a packet that
// is not a seat's.
bool receive_descriptors(int socket, int (&descriptors)[kDescriptors]);

}  // namespace arena::seat_server
