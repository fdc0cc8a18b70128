/*
 * Readies a seat's child process for its platform. On Windows, prepare_process makes stdout
 * binary, turns off the system's error dialogs and ends the process with the exception code of any
 * unhandled exception, while cap_file_size does nothing. Elsewhere, prepare_process does nothing
 * and cap_file_size sets the file-size limit.
 */
#include "seat/seat_process.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace arena::seat {

#ifdef _WIN32

namespace {
LONG WINAPI end_with_exception_code(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

void prepare_process() {
  _setmode(_fileno(stdout), _O_BINARY);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&end_with_exception_code);
}

void cap_file_size(std::uint64_t) {}

#else

void prepare_process() {}

void cap_file_size(std::uint64_t bytes) {
  // Soft and hard limit are both set, so the process cannot raise its own limit again.
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &limit);
}

#endif

}  // namespace arena::seat
