// How the hostile host reports a broken promise: a message on standard
// error, then abort, which libFuzzer records as a crash with its input.
#pragma once

namespace ia_fuzz {

[[noreturn]] void violation(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ia_fuzz
