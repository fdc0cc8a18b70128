// What the Windows sources of the hosting code share beyond platform.h.
#pragma once

#include <chrono>
#include <string>

struct _FILETIME;

namespace arena::platform {

// A FILETIME that holds a duration (a process's or a thread's times).
std::chrono::nanoseconds filetime_duration(const _FILETIME& time);

// "error N: the system's message" for a Windows error code (a DWORD).
std::string windows_error_text(unsigned long error);

}  // namespace arena::platform
