// The operating system services of platform.h on Windows.
#include "hosting/platform.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosting/platform_windows.h"
#include "rules/errors.h"

namespace arena::platform {

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes FormatMessageA allocate the text itself. That is why the
// address of `text` is passed, cast as the buffer, and why LocalFree releases it afterwards.
std::string windows_error_text(unsigned long error) {
  char* text = nullptr;
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) LocalFree(text);
  // Strips the line break and trailing spaces that system messages end with, so the text fits
  // inside one line of a SetupError.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  // When there is no message, the result is just "error N". Otherwise it is "error N: " followed
  // by the system's text.
  return "error " + std::to_string(error) + (message.empty() ? "" : ": " + message);
}

std::filesystem::path executable_directory() {
  // GetModuleFileNameW returns the buffer size when it truncates the path. A count below the size
  // means the path fit. Otherwise the buffer doubles (260, 520, 1040, ...) and the call is
  // retried.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path();
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }
bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
bool stdout_is_terminal() { return is_terminal(stdout); }
const char* library_file_name() { return "ia.dll"; }

// A FILETIME counts steps of 100 ns; a duration that large is no duration.
std::chrono::nanoseconds filetime_duration(const _FILETIME& time) {
  // Clamping the step count keeps steps * 100 within signed 64 bits. For example,
  // 92233720368547758 steps, the largest count kept, gives 9223372036854775800 ns.
  constexpr unsigned long long kMaxSteps = 0x7FFFFFFFFFFFFFFFull / 100;
  // The high and low 32-bit halves are joined into one unsigned count.
  const unsigned long long steps = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return std::chrono::nanoseconds(static_cast<long long>(steps > kMaxSteps ? kMaxSteps : steps) * 100);
}

std::optional<std::chrono::nanoseconds> thread_cpu_time() {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  // The creation and exit times are required outputs but unused here. The thread's processor time
  // is the sum of its kernel time and its user time.
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return std::nullopt;
  return filetime_duration(kernel) + filetime_duration(user);
}

std::filesystem::path make_private_folder(const std::filesystem::path& parent, const std::string& prefix) {
  // CreateDirectory fails on a name that exists, so a name that was free is ours.
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // The process id sits in the high half of the seed, so processes started in the same millisecond
  // begin from different states. The address of `prefix` mixes in a little more.
  unsigned long long state = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                             reinterpret_cast<std::uintptr_t>(&prefix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) {
      // Each character comes from one 64-bit linear congruential step. It uses the bits from 33
      // upward, because the low bits of such a generator repeat quickly. Modulo 36 then picks a
      // digit or a lowercase letter.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      name += kDigits[(state >> 33) % 36];
    }
    const std::filesystem::path folder = parent / name;
    if (CreateDirectoryW(folder.wstring().c_str(), nullptr)) return folder;
    const DWORD error = GetLastError();
    // Any error other than a name collision, such as a missing parent or a refused access, fails
    // at once. Only a collision moves on to the next name.
    if (error != ERROR_ALREADY_EXISTS) {
      throw SetupError("cannot create a folder in '" + parent.string() + "': " + windows_error_text(error));
    }
  }
  // Reached after 100 names that all existed.
  throw SetupError("cannot create a folder in '" + parent.string() + "': every name tried exists");
}

void seed_library_generator(unsigned int seed) {
  // Seeds this program's own runtime first, whichever runtime that is.
  std::srand(seed);
  // The library's rand() is msvcrt.dll's; this program may be built on
  // another runtime (UCRT), whose srand would not reach it.
  HMODULE msvcrt = GetModuleHandleW(L"msvcrt.dll");
  // GetModuleHandleW does not load anything. If msvcrt.dll is not already in the process, no
  // loaded library uses its rand, and there is nothing more to seed.
  if (msvcrt == nullptr) return;
  using SeedFn = void(__cdecl*)(unsigned int);
  // GetProcAddress returns a generic function pointer, which is cast through void* to srand's
  // signature.
  const auto msvcrt_srand = reinterpret_cast<SeedFn>(reinterpret_cast<void*>(GetProcAddress(msvcrt, "srand")));
  if (msvcrt_srand != nullptr) msvcrt_srand(seed);
}

DynamicLibrary::DynamicLibrary(const std::filesystem::path& file) {
  HMODULE module = LoadLibraryW(file.wstring().c_str());
  // The last error code from LoadLibraryW becomes the loader's reason.
  if (module == nullptr) throw SetupError(windows_error_text(GetLastError()));
  handle_ = reinterpret_cast<void*>(module);
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(reinterpret_cast<HMODULE>(handle_)); }

void* DynamicLibrary::symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
}

OutputFile::OutputFile(const std::filesystem::path& file) {
  // _O_BINARY stops the C runtime from translating line ends in the trace. _S_IREAD | _S_IWRITE
  // creates the file readable and writable.
  fd_ = _wopen(file.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd_ < 0) throw SetupError("cannot write the trace file '" + file.string() + "'" + system_reason());
}

OutputFile::~OutputFile() { _close(fd_); }

OutputFile::Capture::Capture(const OutputFile& file) {
  // As on Linux, the flush sends text buffered for the old target there before descriptor 1 is
  // redirected.
  std::fflush(stdout);
  saved_ = _dup(1);
  _dup2(file.fd_, 1);
}

OutputFile::Capture::~Capture() {
  // Flushing before the restore keeps the library's buffered output in the trace file.
  std::fflush(stdout);
  _dup2(saved_, 1);
  _close(saved_);
}

}  // namespace arena::platform
