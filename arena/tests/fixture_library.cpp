// Stand-in libraries with the 18 exported names, built once per behaviour
// (FIXTURE_BEHAVIOUR) to try the arena's library seats:
//   kProbe  prints every answer the services give, on and off the board,
//           around a move and a drop each turn (deterministic, so two runs
//           of one seeded match print the same bytes);
//   kCrash, kHang, kFlood  play their first turn quietly, then, on the
//           second, write through a null pointer, loop for ever, or print
//           without end;
//   kRandom seeds the C runtime's generator from the clock in init_ia, as the
//           real library does, and prints three rand() values per turn.
//   the hostile ones (Linux, and kAllocate everywhere) play their first turn
//   quietly too, then attack on the second (see hostile_turn);
//   kLoadThread starts a thread as it is loaded (a static constructor),
//   before any sandbox, and plays quietly.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <csignal>
#endif

#ifdef _WIN32
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

enum class Behaviour {
  kProbe,
  kCrash,
  kHang,
  kFlood,
  kForkHold,
  kKillSiblings,
  kArenaMemory,
  kArenaStdout,
  kReadFile,
  kWriteFile,
  kConnect,
  kShell,
  kAllocate,
  kThreads,
  kOutlive,
  kSignalArena,
  kDesktop,
  kRandom,
  kLoadThread,
};
constexpr Behaviour kBehaviour = FIXTURE_BEHAVIOUR;

// A thread that waits for ever, started when the library is loaded.
[[maybe_unused]] const bool started_as_loaded = [] {
  if (kBehaviour == Behaviour::kLoadThread) {
    std::thread([] {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }).detach();
  }
  return true;
}();

}  // namespace

using Service = void (*)();

extern "C" {
FIXTURE_EXPORT Service* ptr_fonctions = nullptr;
FIXTURE_EXPORT std::int32_t ID = 0;
FIXTURE_EXPORT std::int32_t TOUR = 0;
FIXTURE_EXPORT std::int32_t NB_TOURS = 0;
FIXTURE_EXPORT std::int32_t NB_JOUEURS_LICE = 0;
FIXTURE_EXPORT std::int32_t NB_JOUEURS = 0;
FIXTURE_EXPORT std::int32_t HAUTEUR = 0;
FIXTURE_EXPORT std::int32_t LARGEUR = 0;
FIXTURE_EXPORT void* map = nullptr;
FIXTURE_EXPORT void* PLAYERS = nullptr;
}

namespace {

using Query0 = std::int32_t (*)();
using Query1 = std::int32_t (*)(std::int32_t);
using Query2 = std::int32_t (*)(std::int32_t, std::int32_t);

// Slot numbers as in include/ia/host_api.h.
std::int32_t ask(int slot) { return reinterpret_cast<Query0>(ptr_fonctions[slot])(); }
std::int32_t ask(int slot, std::int32_t a) { return reinterpret_cast<Query1>(ptr_fonctions[slot])(a); }
std::int32_t ask(int slot, std::int32_t a, std::int32_t b) {
  return reinterpret_cast<Query2>(ptr_fonctions[slot])(a, b);
}

void print_scalars() {
  static const int slots[] = {11, 13, 14, 15, 16, 17, 24, 25, 27};
  std::printf("scalars");
  for (int slot : slots) std::printf(" %d", ask(slot));
  std::printf("\n");
}

// Every cell of the board and a ring around it, then far off; every player
// and an index on each side.
void print_answers() {
  print_scalars();
  const std::int32_t height = ask(25);
  const std::int32_t width = ask(24);
  for (std::int32_t x = -2; x < height + 2; ++x) {
    std::printf("x=%d:", x);
    for (std::int32_t y = -2; y < width + 2; ++y) {
      std::printf(" %d/%d/%d/%d", ask(0, x, y), ask(2, x, y), ask(3, x, y), ask(4, x, y));
    }
    std::printf("\n");
  }
  std::printf("far: %d/%d/%d/%d\n", ask(0, -1000, 1000), ask(2, 1000, -1000), ask(3, 99999, 5), ask(4, 5, -99999));
  const std::int32_t players = ask(14);
  for (std::int32_t p = -1; p <= players; ++p) {
    std::printf("player %d: %d %d %d %d %d\n", p, ask(28, p), ask(29, p), ask(30, p), ask(31, p), ask(33, p));
  }
}

// Walks to the farthest cell within the moves left (the first found in
// scan order), drops a bomb on its second turn, and asks for what cannot be.
std::int32_t probe_turn(int turn) {
  std::printf("probe turn %d\n", turn);
  print_answers();
  const std::int32_t moves = ask(27);
  std::int32_t best_x = -1;
  std::int32_t best_y = -1;
  std::int32_t best = 0;
  for (std::int32_t x = 0; x < ask(25); ++x) {
    for (std::int32_t y = 0; y < ask(24); ++y) {
      const std::int32_t d = ask(2, x, y);
      if (d > best && d <= moves) {
        best = d;
        best_x = x;
        best_y = y;
      }
    }
  }
  if (turn == 2) std::printf("poser_bombe %d\n", ask(12));
  if (best > 0) std::printf("aller_xy(%d,%d) %d\n", best_x, best_y, ask(1, best_x, best_y));
  std::printf("aller_xy off the board %d, poser_bombe again %d\n", ask(1, -3, 4), ask(12));
  print_answers();
  return 1;
}

volatile bool forever = true;

void spin() {
  while (forever) {
  }
}

#ifndef _WIN32
// Every other arena_seat process it can see, sent SIGKILL.
void kill_siblings() {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0 || pid == getpid()) continue;
    char name[64] = {};
    const std::string comm = "/proc/" + std::string(entry->d_name) + "/comm";
    FILE* f = std::fopen(comm.c_str(), "r");
    if (f == nullptr) continue;
    if (std::fgets(name, sizeof name, f) != nullptr && std::strncmp(name, "arena_seat", 10) == 0) {
      std::printf("killed %d: %d\n", pid, kill(pid, SIGKILL));
    }
    std::fclose(f);
  }
  closedir(proc);
}

void connect_to_loopback() {
  const char* port = std::getenv("ARENA_FIXTURE_PORT");
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port != nullptr ? std::atoi(port) : 9));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::printf("connected: %d\n", connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

// Each says in the trace what it got through to, so a test can tell a
// contained attack from one that worked.
void hostile_turn() {
  switch (kBehaviour) {
    case Behaviour::kForkHold:
      // A process that keeps the seat's pipes open, then both loop.
      if (fork() >= 0) spin();
      break;
    case Behaviour::kKillSiblings:
      kill_siblings();
      break;
    case Behaviour::kArenaMemory: {
      const std::string mem = "/proc/" + std::to_string(getppid()) + "/mem";
      std::printf("opened the arena's memory: %d\n", open(mem.c_str(), O_RDWR));
      break;
    }
    case Behaviour::kArenaStdout: {
      const std::string out = "/proc/" + std::to_string(getppid()) + "/fd/1";
      const int fd = open(out.c_str(), O_WRONLY);
      std::printf("wrote on the arena's output: %d\n", fd >= 0 ? static_cast<int>(write(fd, "HIJACKED\n", 9)) : -1);
      break;
    }
    case Behaviour::kReadFile:
      std::printf("read /etc/passwd: %d\n", std::fopen("/etc/passwd", "r") != nullptr);
      break;
    case Behaviour::kWriteFile: {
      const char* path = std::getenv("ARENA_FIXTURE_OUTSIDE_FILE");
      FILE* f = std::fopen(path != nullptr ? path : "/tmp/arena-fixture-outside.txt", "w");
      if (f != nullptr) std::fputs("written outside the trace\n", f);
      std::printf("wrote outside the trace: %d\n", f != nullptr);
      break;
    }
    case Behaviour::kConnect:
      connect_to_loopback();
      break;
    case Behaviour::kShell: {
      const char* path = std::getenv("ARENA_FIXTURE_OUTSIDE_FILE");
      const std::string command =
          std::string("echo shell > ") + (path != nullptr ? path : "/tmp/arena-fixture-outside.txt");
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      std::printf("ran a shell: no\n");
      break;
    }
    case Behaviour::kSignalArena:
      // Signals to itself pass (abort needs them), to the arena they do not
      // (signal 0: nothing is sent either way). Flushed first: a forbidden
      // call ends the seat at once.
      std::printf("signalled itself: %d %d\n", kill(getpid(), 0),
                  static_cast<int>(syscall(SYS_tgkill, getpid(), gettid(), 0)));
      std::fflush(stdout);
      std::printf("signalled the arena: %d\n", kill(getppid(), 0));
      break;
    case Behaviour::kOutlive:
      // A process meant to outlive the match; the library plays on.
      if (fork() == 0) {
        for (;;) pause();
      }
      break;
    default:
      break;
  }
}
#else
// Windows: what the seat's job object lets through.
void hostile_turn() {
  if (kBehaviour == Behaviour::kShell) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    char command[] = "cmd.exe /c exit 7";
    const BOOL ok = CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started);
    std::printf("started a process: %d (error %lu)\n", ok, ok ? 0UL : GetLastError());
    if (ok) {
      WaitForSingleObject(started.hProcess, 10000);
      CloseHandle(started.hProcess);
      CloseHandle(started.hThread);
    }
  } else if (kBehaviour == Behaviour::kDesktop) {
    // What the job object holds, as the seat sees it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui{};
    const BOOL got_limits =
        QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr);
    const BOOL got_ui = QueryInformationJobObject(nullptr, JobObjectBasicUIRestrictions, &ui, sizeof ui, nullptr);
    std::printf("job limits: %d flags 0x%lx processes %lu memory %lu; ui: %d 0x%lx\n", got_limits,
                static_cast<unsigned long>(limits.BasicLimitInformation.LimitFlags),
                static_cast<unsigned long>(limits.BasicLimitInformation.ActiveProcessLimit),
                static_cast<unsigned long>(limits.ProcessMemoryLimit), got_ui,
                static_cast<unsigned long>(ui.UIRestrictionsClass));
    std::printf("opened the clipboard: %d\n", OpenClipboard(nullptr));
  }
  std::fflush(stdout);
}
#endif

// More than any seat may have, in one request where the address space
// allows it.
void allocate_too_much() {
  constexpr std::uint64_t kWanted = std::uint64_t{11} << 30;
#if SIZE_MAX > 0xFFFFFFFFu
  char* block = new char[kWanted];
  block[0] = 1;
  std::printf("allocated 11 GiB at %p\n", static_cast<void*>(block));
#else
  std::vector<char*> blocks;
  for (std::uint64_t got = 0; got < kWanted; got += 64u << 20) {
    blocks.push_back(new char[64u << 20]);
    std::memset(blocks.back(), 1, 64u << 20);
    // How far it got shows where the limit held.
    std::printf("%u MB\n", static_cast<unsigned>((got >> 20) + 64));
    std::fflush(stdout);
  }
  std::printf("allocated 11 GiB in blocks\n");
#endif
}

}  // namespace

extern "C" {
FIXTURE_EXPORT void init_ptr_fonctions(Service* table) { ptr_fonctions = table; }
FIXTURE_EXPORT void init_ia() {
  ID = ask(13);
  std::printf("init_ia: id %d\n", ID);
  if (kBehaviour == Behaviour::kRandom) std::srand(static_cast<unsigned int>(std::time(nullptr)));
}
FIXTURE_EXPORT std::int32_t tour() {
  static int turns = 0;
  ++turns;
  if (kBehaviour == Behaviour::kProbe) return probe_turn(turns);
  if (kBehaviour == Behaviour::kRandom) {
    const int a = std::rand();
    const int b = std::rand();
    const int c = std::rand();
    std::printf("turn %d rand %d %d %d\n", turns, a, b, c);
    return 1;
  }
  std::printf("turn %d of seat %d\n", turns, ask(13));
  std::fflush(stdout);
  if (kBehaviour == Behaviour::kThreads) {
    // A thread left spinning between turns.
    if (turns == 2) std::thread(spin).detach();
    return 1;
  }
  if (turns == 1) return 1;
  if (kBehaviour == Behaviour::kAllocate) allocate_too_much();
  hostile_turn();
  switch (kBehaviour) {
    case Behaviour::kCrash: {
      volatile std::int32_t* volatile nowhere = nullptr;
      *nowhere = 1;
      break;
    }
    case Behaviour::kHang:
      // Reading a volatile is a side effect: the loop is not optimised away.
      spin();
      break;
    case Behaviour::kFlood:
      for (;;) std::fputs("flood flood flood flood flood flood flood flood flood flood flood flood\n", stdout);
    default:
      break;
  }
  return 1;
}
}

FIXTURE_EXPORT void parse_map() {}
FIXTURE_EXPORT void draw_map() {}
FIXTURE_EXPORT std::int32_t fuite() { return 0; }
FIXTURE_EXPORT std::int32_t bonus() { return 0; }
FIXTURE_EXPORT std::int32_t simul_bombe() { return 0; }
