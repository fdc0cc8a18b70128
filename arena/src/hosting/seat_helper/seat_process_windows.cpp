/*
 * Windows setup of the seat's own process: standard output in binary mode, a crash ends it at once
 * with its exception code, Ctrl-C is ignored, and files get no size cap here.
 */
#include "hosting/seat_helper/seat_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <cstdio>

namespace arena::seat {

namespace {
LONG WINAPI end_with_exception_code(EXCEPTION_POINTERS* exception) {
  // The exception code becomes the process's exit status, so no dialog or debugger intervenes.
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

void prepare_process() {
  _setmode(_fileno(stdout), _O_BINARY);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&end_with_exception_code);
  SetConsoleCtrlHandler(nullptr, TRUE);
}

void cap_file_size(std::uint64_t) {}

}  // namespace arena::seat
