// What the seat helper sets up about its own process, per platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arena::seat {

// Ctrl-C is ignored (the arena stops after the matches in progress, whose
// seats play on). Standard output passes bytes unchanged (no CR added on
// Windows), and a crash ends the process at once with its exception code,
// without a dialog or a debugger (Windows).
void prepare_process();

// Past `bytes`, writing to a file ends the process (Linux: RLIMIT_FSIZE,
// SIGXFSZ), so a flooding library cannot fill the disk between two of the
// arena's checks. Elsewhere the arena's checks alone hold the cap.
void cap_file_size(std::uint64_t bytes);

// Linux: how many threads this process has (/proc/self/task).
std::size_t thread_count();

}  // namespace arena::seat
