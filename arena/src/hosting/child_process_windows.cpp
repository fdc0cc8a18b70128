// ChildProcess on Windows: CreateProcessW with only the child's own handles
// inherited, and a job object that ends the child with the arena.
#include "hosting/child_process.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include <windows.h>

#include "hosting/platform_windows.h"
#include "rules/errors.h"

namespace arena::platform {

namespace {

HANDLE handle_of(PipeEnd::Native native) { return reinterpret_cast<HANDLE>(native); }
PipeEnd::Native native_of(HANDLE handle) { return reinterpret_cast<PipeEnd::Native>(handle); }

// Handles are made inheritable only under this lock and closed before it is
// released, so a child started on another thread never inherits another
// seat's pipe ends (which would keep that pipe open past its child's end).
std::mutex& inheritance_lock() {
  static std::mutex lock;
  return lock;
}

HANDLE inheritable_copy(HANDLE handle) {
  HANDLE copy = nullptr;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) return nullptr;
  return copy;
}

// Limits what a child inherits to the handles given, so handles the arena
// opened inheritable (the C runtime's files, a match log) stay out of it.
// Without the attribute list the child inherits every inheritable handle,
// which the inheritance lock keeps to this child's own and the C runtime's.
class OnlyTheseHandles {
 public:
  template <std::size_t N>
  explicit OnlyTheseHandles(HANDLE (&handles)[N]) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles, nullptr,
                                   nullptr)) {
      DeleteProcThreadAttributeList(list);
      return;
    }
    list_ = list;
  }
  ~OnlyTheseHandles() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  OnlyTheseHandles(const OnlyTheseHandles&) = delete;
  OnlyTheseHandles& operator=(const OnlyTheseHandles&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// Lets the child die with the arena even while it loops in a library call,
// and holds it to `memory_limit` bytes (0: none), one process (it can start
// none) and no access to the desktop: other windows, the clipboard, system
// settings. Each limit that cannot be set is left out (see arena/README.md
// for what wine enforces).
HANDLE job_killing_on_close(HANDLE process, std::uint64_t memory_limit) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
  info.BasicLimitInformation.ActiveProcessLimit = 1;
  if (memory_limit != 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = static_cast<SIZE_T>(std::min<std::uint64_t>(memory_limit, SIZE_MAX));
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    info = {};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info);
  }
  JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
  ui.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
                           JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS |
                           JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
                           JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
  SetInformationJobObject(job, JobObjectBasicUIRestrictions, &ui, sizeof ui);
  if (!AssignProcessToJobObject(job, process)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

const char* seat_helper_file_name() { return "arena_seat.exe"; }

ChildOutputFile::ChildOutputFile(const std::filesystem::path& file) {
  const HANDLE h =
      CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    throw SetupError("cannot write the trace file '" + file.string() + "': " + windows_error_text(GetLastError()));
  }
  native_ = native_of(h);
}

ChildOutputFile::~ChildOutputFile() { CloseHandle(handle_of(native_)); }

std::uint64_t ChildOutputFile::size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_of(native_), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::string ChildExit::text() const {
  char buffer[64];
  if (crashed) {
    std::snprintf(buffer, sizeof buffer, "crashed (exception 0x%08lx)", code);
  } else {
    std::snprintf(buffer, sizeof buffer, "exited with code %lu", code);
  }
  return buffer;
}

ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOutputFile& output,
                           std::uint64_t memory_limit) {
  HANDLE to_read = nullptr;
  HANDLE to_write = nullptr;
  HANDLE from_read = nullptr;
  HANDLE from_write = nullptr;
  if (!CreatePipe(&to_read, &to_write, nullptr, 1u << 16)) {
    throw SetupError("cannot make a pipe: " + windows_error_text(GetLastError()));
  }
  if (!CreatePipe(&from_read, &from_write, nullptr, 1u << 16)) {
    const DWORD error = GetLastError();
    CloseHandle(to_read);
    CloseHandle(to_write);
    throw SetupError("cannot make a pipe: " + windows_error_text(error));
  }
  to_child_ = PipeEnd(native_of(to_write));
  from_child_ = PipeEnd(native_of(from_read));

  PROCESS_INFORMATION started{};
  BOOL ok = FALSE;
  DWORD error = 0;
  {
    std::lock_guard<std::mutex> hold(inheritance_lock());
    const HANDLE child_in = inheritable_copy(to_read);
    const HANDLE child_out = inheritable_copy(from_write);
    const HANDLE child_output = inheritable_copy(handle_of(output.native()));
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring command = L"\"" + program.wstring() + L"\" --pipes " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(child_in)) + L" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(child_out));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nothing;
    startup.StartupInfo.hStdOutput = child_output;
    startup.StartupInfo.hStdError = child_output;
    HANDLE inherited[] = {child_in, child_out, child_output, nothing};
    OnlyTheseHandles only(inherited);
    startup.lpAttributeList = only.list();
    if (child_in != nullptr && child_out != nullptr && child_output != nullptr && nothing != INVALID_HANDLE_VALUE) {
      const DWORD flags =
          CREATE_SUSPENDED | CREATE_NO_WINDOW | (only.list() != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
      ok = CreateProcessW(program.wstring().c_str(), command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                          &startup.StartupInfo, &started);
    }
    error = GetLastError();
    for (HANDLE h : {child_in, child_out, child_output, nothing}) {
      if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  CloseHandle(to_read);
  CloseHandle(from_write);
  if (!ok) throw SetupError("cannot start '" + program.string() + "': " + windows_error_text(error));
  const HANDLE job = job_killing_on_close(started.hProcess, memory_limit);
  if (job != nullptr) job_ = native_of(job);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  process_ = native_of(started.hProcess);
  id_ = static_cast<long>(started.dwProcessId);
}

ChildProcess::~ChildProcess() {
  if (!exit_) {
    kill();
    wait(std::chrono::milliseconds(0));
  }
  CloseHandle(handle_of(process_));
  if (job_ != PipeEnd::kClosed) CloseHandle(handle_of(job_));
}

// The whole job: the child and anything it managed to start.
void ChildProcess::kill() {
  if (exit_) return;
  if (job_ != PipeEnd::kClosed) TerminateJobObject(handle_of(job_), 1);
  TerminateProcess(handle_of(process_), 1);
}

ChildExit ChildProcess::wait(std::chrono::milliseconds grace) {
  if (exit_) return *exit_;
  to_child_.close();
  from_child_.close();
  const HANDLE process = handle_of(process_);
  if (WaitForSingleObject(process, static_cast<DWORD>(grace.count())) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  ChildExit ended;
  ended.code = code;
  ended.crashed = code >= 0xC0000000u;
  exit_ = ended;
  return ended;
}

}  // namespace arena::platform
