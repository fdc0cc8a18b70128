// What the Windows sources of the hosting code share beyond platform.h.
#pragma once

#include <string>

namespace arena::platform {

// "error N: the system's message" for a Windows error code (a DWORD).
std::string windows_error_text(unsigned long error);

}  // namespace arena::platform
