// The seat's sandbox on Linux, applied after the library is loaded and
// before its first call: resource limits, then new user and network
// namespaces and Landlock where the kernel allows them (skipped quietly when
// refused), then a seccomp allow-list built with libseccomp. A call outside
// the list traps (SIGSYS); the handler tells the arena which call it was and
// ends the process.
#include "hosting/seat_helper/sandbox.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "hosting/seat_helper/seat_process.h"
#include "hosting/seat_protocol.h"

namespace arena::seat {
namespace {

// A backstop beneath the arena's turn limit: no seat gets more processor
// time than this in one match.
constexpr rlim_t kCpuSeconds = 3600;
// The seat holds standard input, output and error and its two pipes.
constexpr rlim_t kOpenFiles = 16;

// Names of the native architecture's calls, resolved before the filter is
// installed: the handler may not allocate.
constexpr std::size_t kNamedCalls = 1024;
constexpr std::size_t kNameSize = 32;
std::array<std::array<char, kNameSize>, kNamedCalls> call_names{};
std::uint32_t native_arch = 0;
int report_to = -1;
bool filtered = false;

bool names_resolved = false;

// What a seat server made once for its seats, which inherit it by fork.
struct Prepared {
  bool namespaces = false;  // the server's own, which its seats share
  int ruleset = -1;         // Landlock: each seat restricts itself by it
  // The compiled filter, its own pid to be written at `pid_at` by each seat
  // (the allowed signals go to the seat itself only).
  std::vector<sock_filter> program;
  std::vector<std::size_t> pid_at;
  unsigned int filter_flags = 0;
};
Prepared prepared;

void resolve_call_names() {
  names_resolved = true;
  native_arch = seccomp_arch_native();
  for (std::size_t n = 0; n < kNamedCalls; ++n) {
    char* name = seccomp_syscall_resolve_num_arch(native_arch, static_cast<int>(n));
    if (name != nullptr) {
      std::snprintf(call_names[n].data(), kNameSize, "%s", name);
      std::free(name);
    }
  }
}

void append(char* text, std::size_t& at, std::size_t room, const char* more) {
  while (*more != '\0' && at + 1 < room) text[at++] = *more++;
  text[at] = '\0';
}

void append_number(char* text, std::size_t& at, std::size_t room, unsigned long value) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < sizeof digits);
  while (n > 0 && at + 1 < room) text[at++] = digits[--n];
  text[at] = '\0';
}

// Async-signal-safe: a kForfeit frame built on the stack, one write, _exit.
void on_forbidden_call(int, siginfo_t* info, void*) {
  char reason[96];
  std::size_t length = 0;
  append(reason, length, sizeof reason, "sandbox: forbidden system call ");
  const auto number = static_cast<unsigned long>(info->si_syscall);
  if (info->si_arch == native_arch && number < kNamedCalls && call_names[number][0] != '\0') {
    append(reason, length, sizeof reason, call_names[number].data());
  } else {
    append(reason, length, sizeof reason, "number ");
    append_number(reason, length, sizeof reason, number);
  }
  std::int32_t frame[3 + sizeof reason / sizeof(std::int32_t) + 1] = {};
  const std::size_t text_words = (length + 3) / 4;
  frame[0] = static_cast<std::int32_t>(protocol::Kind::kForfeit);
  frame[1] = static_cast<std::int32_t>(1 + text_words);
  frame[2] = static_cast<std::int32_t>(length);
  std::memcpy(frame + 3, reason, length);
  const char* at = reinterpret_cast<const char*>(frame);
  std::size_t left = (3 + text_words) * sizeof(std::int32_t);
  while (left > 0) {
    const ssize_t put = write(report_to, at, left);
    if (put <= 0) break;
    at += put;
    left -= static_cast<std::size_t>(put);
  }
  _exit(kSandboxExitStatus);
}

void set_limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  setrlimit(resource, &limit);
}

bool enter_namespaces() { return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0; }

// Every file system access right the kernel knows of, handled by a ruleset
// with no rule: no file may be opened, made or removed. Files already open
// (the trace, the pipes) stay usable. The ruleset's descriptor, or -1.
long make_ruleset() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return -1;
  landlock_ruleset_attr attributes{};
  attributes.handled_access_fs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
  if (abi >= 2) attributes.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  // Rights of later versions than these headers know, by their number.
  if (abi >= 3) attributes.handled_access_fs |= std::uint64_t{1} << 14;  // truncate
  if (abi >= 5) attributes.handled_access_fs |= std::uint64_t{1} << 15;  // ioctl on devices
  return syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
}

bool forbid_file_access() {
  const long ruleset = make_ruleset();
  if (ruleset < 0) return false;
  const bool done = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(static_cast<int>(ruleset));
  return done;
}

// Allows `call` when one argument compares as `condition` says: {argument
// index, operator, operand, second operand (the value, for a masked test)}.
// Spelt out because libseccomp's SCMP_A* macros are C99 compound literals.
int allow_when(scmp_filter_ctx filter, int call, const scmp_arg_cmp& condition) {
  return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, 1, &condition);
}

// What a library needs to play a turn and write its trace, and what the
// helper needs between calls (the pipes, the trace, memory, clocks); the
// signals it may send go to process `self` only. Null when a rule could not
// be added. `speculation_allowed`: the speculation flag was taken.
scmp_filter_ctx make_filter(scmp_datum_t self, bool& speculation_allowed) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
  if (filter == nullptr) return nullptr;
  // Calls of another architecture's table (int 0x80 on x86_64) trap too.
  seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_TRAP);
  // A binary tree of the allowed calls rather than a list, and no
  // speculative store bypass mitigation forced on the seat by the filter
  // (it would slow every turn; the seat holds nothing it must hide from
  // itself).
  seccomp_attr_set(filter, SCMP_FLTATR_CTL_OPTIMIZE, 2);
  speculation_allowed = seccomp_attr_set(filter, SCMP_FLTATR_CTL_SSB, 1) == 0;
  const int allowed[] = {
      SCMP_SYS(read),
      SCMP_SYS(write),
      SCMP_SYS(readv),
      SCMP_SYS(writev),
      SCMP_SYS(pread64),
      SCMP_SYS(pwrite64),
      SCMP_SYS(lseek),
      SCMP_SYS(fstat),
      SCMP_SYS(close),
      SCMP_SYS(poll),
      SCMP_SYS(ppoll),
      SCMP_SYS(brk),
      SCMP_SYS(mmap),
      SCMP_SYS(munmap),
      SCMP_SYS(mremap),
      SCMP_SYS(mprotect),
      SCMP_SYS(madvise),
      SCMP_SYS(clock_gettime),
      SCMP_SYS(clock_getres),
      SCMP_SYS(gettimeofday),
      SCMP_SYS(time),
      SCMP_SYS(nanosleep),
      SCMP_SYS(clock_nanosleep),
      SCMP_SYS(futex),
      SCMP_SYS(sched_yield),
      SCMP_SYS(exit),
      SCMP_SYS(exit_group),
      SCMP_SYS(rt_sigreturn),
      SCMP_SYS(rt_sigprocmask),
      SCMP_SYS(rt_sigtimedwait),
      SCMP_SYS(restart_syscall),
      SCMP_SYS(getpid),
      SCMP_SYS(getppid),
      SCMP_SYS(gettid),
      SCMP_SYS(getrandom),
  };
  int failed = 0;
  for (const int call : allowed) failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
  // fstat through newfstatat (glibc's fstat): on a descriptor only.
  failed |= allow_when(filter, SCMP_SYS(newfstatat), {3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH});
  // Its own signal handlers (glibc installs one before a first thread),
  // except the one that reports a forbidden call.
  failed |= allow_when(filter, SCMP_SYS(rt_sigaction), {0, SCMP_CMP_NE, SIGSYS, 0});
  // Signals to itself only (abort).
  failed |= allow_when(filter, SCMP_SYS(tgkill), {0, SCMP_CMP_EQ, self, 0});
  failed |= allow_when(filter, SCMP_SYS(kill), {0, SCMP_CMP_EQ, self, 0});
  if (failed != 0) {
    seccomp_release(filter);
    return nullptr;
  }
  return filter;
}

void install_filter() {
  bool speculation_allowed = false;
  scmp_filter_ctx filter = make_filter(static_cast<scmp_datum_t>(getpid()), speculation_allowed);
  if (filter == nullptr || seccomp_load(filter) != 0) {
    if (filter != nullptr) seccomp_release(filter);
    throw std::runtime_error("sandbox: cannot install the system call filter");
  }
  seccomp_release(filter);
}

// Stands for the seat's pid in the compiled filter: above any pid (pid_max
// is at most 2^22) and unlike any other operand of the program (call
// numbers, the architecture, argument offsets, flags, return actions).
constexpr std::uint32_t kPidStandIn = 0x5eed5eed;

// The filter as libseccomp compiles it, with the stand-in for the pid: the
// comparisons of the signalled process (kill and tgkill share one) must be
// the only places it appears, else nothing is kept and each seat builds its
// own.
void compile_filter() {
  bool speculation_allowed = false;
  scmp_filter_ctx filter = make_filter(kPidStandIn, speculation_allowed);
  if (filter == nullptr) return;
  const int file = memfd_create("seat-filter", MFD_CLOEXEC);
  const bool exported = file >= 0 && seccomp_export_bpf(filter, file) == 0;
  seccomp_release(filter);
  const off_t size = exported ? lseek(file, 0, SEEK_CUR) : -1;
  std::vector<sock_filter> program;
  if (size > 0 && size % static_cast<off_t>(sizeof(sock_filter)) == 0) {
    program.resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
    if (pread(file, program.data(), static_cast<std::size_t>(size), 0) != size) program.clear();
  }
  if (file >= 0) close(file);
  std::vector<std::size_t> pid_at;
  for (std::size_t at = 0; at < program.size(); ++at) {
    if (program[at].k != kPidStandIn) continue;
    if (program[at].code != (BPF_JMP | BPF_JEQ | BPF_K)) return;
    pid_at.push_back(at);
  }
  if (pid_at.empty() || program.size() > BPF_MAXINSNS) return;
  prepared.program = std::move(program);
  prepared.pid_at = std::move(pid_at);
  prepared.filter_flags = speculation_allowed ? SECCOMP_FILTER_FLAG_SPEC_ALLOW : 0;
}

// The compiled filter with this process's pid, loaded as libseccomp loads
// it (no new privileges is already set): by the seccomp call, or where that
// call is unknown (valgrind's emulation, old kernels) by prctl, which takes
// no flags, so the speculation mitigation then stays on.
void load_compiled_filter() {
  for (const std::size_t at : prepared.pid_at) prepared.program[at].k = static_cast<std::uint32_t>(getpid());
  const sock_fprog program{static_cast<unsigned short>(prepared.program.size()), prepared.program.data()};
  if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, prepared.filter_flags, &program) == 0) return;
  if (errno == ENOSYS && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0) return;
  throw std::runtime_error("sandbox: cannot install the system call filter");
}

// Landlock by the server's ruleset, else by one of its own.
bool enter_landlock() {
  if (prepared.ruleset < 0) return forbid_file_access();
  const bool done = syscall(SYS_landlock_restrict_self, prepared.ruleset, 0) == 0;
  close(std::exchange(prepared.ruleset, -1));
  return done || forbid_file_access();
}

}  // namespace

void prepare_sandbox(bool share_namespaces) {
  if (!names_resolved) resolve_call_names();
  const long ruleset = make_ruleset();
  if (ruleset >= 0) prepared.ruleset = static_cast<int>(ruleset);
  compile_filter();
  if (share_namespaces) prepared.namespaces = enter_namespaces();
}

std::string describe_layers(std::uint32_t layers) {
  auto line = [layers](std::uint32_t layer, const char* name) {
    return std::string(name) + ": " + ((layers & layer) != 0 ? "active" : "off") + "\n";
  };
  return line(kSyscallFilter, "system call filter (seccomp, libseccomp)") +
         line(kNamespaces, "user and network namespaces") + line(kLandlock, "Landlock, no file access") +
         line(kMemoryLimit, "memory limit (RLIMIT_AS)") +
         line(kProcessLimits, "process limits (RLIMIT_NPROC 0, RLIMIT_CPU, RLIMIT_CORE 0, RLIMIT_NOFILE)");
}

std::uint32_t enter_sandbox(const SandboxSettings& settings, std::intptr_t report_fd) {
  std::uint32_t layers = 0;
  set_limit(RLIMIT_CORE, 0);
  set_limit(RLIMIT_CPU, kCpuSeconds);
  set_limit(RLIMIT_NOFILE, kOpenFiles);
  set_limit(RLIMIT_NPROC, 0);
  layers |= kProcessLimits;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers' runtimes reserve terabytes of address space.
  if (settings.memory_limit != 0) {
    set_limit(RLIMIT_AS, static_cast<rlim_t>(settings.memory_limit));
    layers |= kMemoryLimit;
  }
#endif
  if (!settings.enabled) {
    if (prepared.ruleset >= 0) close(std::exchange(prepared.ruleset, -1));
    return layers;
  }

  // The filter, Landlock and the namespaces hold the calling thread (and
  // what it starts) only: a thread the library started as it loaded would
  // play the match outside them.
  if (thread_count() > 1) {
    throw std::runtime_error(
        "the library starts a thread as it loads, which the sandbox cannot hold: play it with --no-sandbox");
  }
  report_to = static_cast<int>(report_fd);
  if (!names_resolved) resolve_call_names();
  struct sigaction action {};
  action.sa_sigaction = &on_forbidden_call;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSYS, &action, nullptr);

  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  // What the server did not prepare, the seat does for itself.
  if (prepared.namespaces || enter_namespaces()) layers |= kNamespaces;
  if (enter_landlock()) layers |= kLandlock;
  if (prepared.program.empty()) {
    install_filter();
  } else {
    load_compiled_filter();
  }
  filtered = true;
  return layers | kSyscallFilter;
}

}  // namespace arena::seat

// glibc's pthread_create blocks every signal before it calls clone3, so the
// filter's SIGSYS could only kill the seat without a word. The helper
// exports its own pthread_create, which a library binds to first: under the
// filter it makes the same clone3 call with SIGSYS deliverable (the filter
// traps it and the seat forfeits naming it); otherwise it is glibc's.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  if (arena::seat::filtered) {
    syscall(SYS_clone3, nullptr, 0);
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attributes, start, argument);
}
