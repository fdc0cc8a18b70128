// A minimal game host that loads the built library the way any host would:
// by file name, resolving the 18 exported names (plain and decorated), then
// plays a few turns on a small open board and checks the trace that the
// library printed. Usage: load_host <library file> <trace file>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/service_catalog.h"
#include "ia/host_api.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Every check in this host ends the run through here, with exit status 1, at the first mismatch.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "load_host: %s\n", why.c_str());
  std::exit(1);
}

// ---- the loaded library -------------------------------------------------

class LoadedLibrary {
 public:
  // RTLD_NOW resolves all of the library's own references at load, so a missing dependency fails
  // here rather than at a later call.
  explicit LoadedLibrary(const char* path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path);
    if (handle_ == nullptr) fail(std::string("cannot load ") + path + ": error " + std::to_string(GetLastError()));
#else
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) fail(std::string("cannot load ") + path + ": " + dlerror());
#endif
  }

  void* symbol(const char* name) const {
#ifdef _WIN32
    void* address = reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    void* address = dlsym(handle_, name);
#endif
    // Because a missing name ends the program, main's loop over IA_EXPORTED_NAMES checks that each
    // one is exported.
    if (address == nullptr) fail(std::string("missing exported name ") + name);
    return address;
  }

  template <class Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
#ifdef _WIN32
  HMODULE handle_;
#else
  void* handle_;
#endif
};

// ---- a small world: an open 7 x 7 board, the own player in the middle ----

constexpr int32_t kSize = 7;
constexpr int32_t kOwnId = 1;
constexpr int32_t kPlayers = 2;
// Changed by aller_xy and reset to the middle before each turn.
int32_t own_x = 3;
int32_t own_y = 3;
int32_t current_turn = 0;

// The answers, named as the services; the services not modelled here
// (the bomb's power and delay: no bomb is ever dropped on this board)
// answer 0.
namespace answers {
using namespace ia::services::zero_answers;

// The own cell reports the own id and (0, 0) reports player 0; every other cell is empty.
int32_t contenu_case(int32_t x, int32_t y) {
  if (x == own_x && y == own_y) return kOwnId;
  if (x == 0 && y == 0) return 0;  // the other player, in a corner
  return CASE_VIDE;
}
// -1 for cells off the 7 x 7 board, otherwise the Manhattan distance from the own player: from (3,
// 3) the corner (0, 0) is 6 away.
int32_t distance(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= kSize || y >= kSize) return -1;
  return std::abs(x - own_x) + std::abs(y - own_y);
}
int32_t aller_xy(int32_t x, int32_t y) {
  // Refuses off-board cells and cells more than 4 away, 4 being the moves left that
  // deplacements_restants reports.
  if (distance(x, y) < 0 || distance(x, y) > 4) return 0;
  own_x = x;
  own_y = y;
  return 1;
}
int32_t peut_poser_bombe() { return 1; }
int32_t poser_bombe() { return 1; }
int32_t mon_id() { return kOwnId; }
int32_t nombre_joueurs() { return kPlayers; }
int32_t nombre_joueurs_lice() { return kPlayers; }
int32_t nombre_tours() { return 100; }
int32_t tour_courant() { return current_turn; }
int32_t largeur_carte() { return kSize; }
int32_t hauteur_carte() { return kSize; }
int32_t deplacements_restants() { return 4; }
int32_t position_x(int32_t player) { return player == kOwnId ? own_x : 0; }
int32_t position_y(int32_t player) { return player == kOwnId ? own_y : 0; }
int32_t puissance_joueur(int32_t) { return 6; }
int32_t info_joueur_a(int32_t) { return 1; }
int32_t info_joueur_b(int32_t) { return 1; }

}  // namespace answers

int32_t answer_zero() { return 0; }

std::vector<ia_service> make_table() {
  // Every slot starts as answer_zero, so a slot that the macro does not fill still answers 0
  // instead of holding null.
  std::vector<ia_service> table(IA_SERVICE_TABLE_SIZE, reinterpret_cast<ia_service>(&answer_zero));
  IA_FILL_SERVICE_TABLE(table.data(), answers);
  return table;
}

// ---- standard output sent to a file around each call into the library ----

class StdoutToFile {
 public:
  explicit StdoutToFile(const char* path) {
    // Flushing first makes output written before the redirection stay on the old standard output.
    std::fflush(stdout);
#ifdef _WIN32
    file_ = _open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, 0644);
    saved_ = _dup(1);
    _dup2(file_, 1);
#else
    // O_APPEND makes each capture add to the same trace file, so the turns follow one another in
    // order.
    file_ = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    saved_ = dup(1);
    dup2(file_, 1);
#endif
    if (file_ < 0 || saved_ < 0) fail(std::string("cannot redirect standard output to ") + path);
  }
  ~StdoutToFile() {
    // Flushes the library's buffered output into the file before fd 1 is restored.
    std::fflush(stdout);
#ifdef _WIN32
    _dup2(saved_, 1);
    _close(saved_);
    _close(file_);
#else
    dup2(saved_, 1);
    close(saved_);
    close(file_);
#endif
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

 private:
  int file_;
  int saved_;
};

std::vector<std::string> read_lines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  // getline splits on '\n' only, so a '\r' would stay at the end of a line and fail the exact
  // comparisons.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Checks one turn of the trace from `at`: banner, ID, the attack's lines,
// and "=> Bonus" last. Returns the index after the turn.
std::size_t check_turn(const std::vector<std::string>& lines, std::size_t at, int turn) {
  auto expect = [&](const std::string& text) {
    // Reports the line as 1-based, or "<end>" when the trace ran out.
    if (at >= lines.size() || lines[at] != text) {
      fail("turn " + std::to_string(turn) + ", trace line " + std::to_string(at + 1) + ": expected \"" + text +
           "\", got \"" + (at < lines.size() ? lines[at] : std::string("<end>")) + "\"");
    }
    ++at;
  };
  auto skip_until = [&](const std::string& prefix) {
    while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
    if (at == lines.size()) fail("turn " + std::to_string(turn) + ": no line starting with \"" + prefix + "\"");
  };
  expect("");
  expect(std::string(47, '#'));
  expect("ID=" + std::to_string(kOwnId));
  // 6 is the power that puissance_joueur reports.
  expect("puissance : 6");
  skip_until("mapping_termin");
  // The full line is compared byte for byte, including its last byte, after skip_until has found
  // its prefix.
  expect("mapping_termin\xE9");
  skip_until("found(");
  // Each ++at consumes the line that skip_until just found.
  ++at;
  skip_until(" +- Attack : poser_bombe(");
  ++at;
  skip_until(" +- Attack : aller_xy(");
  ++at;
  expect("=> Bonus");
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: load_host <library file> <trace file>");
  const char* trace_path = argv[2];
  // Removed first, because every capture appends to it.
  std::remove(trace_path);

  LoadedLibrary library(argv[1]);
  for (const char* name : {IA_EXPORTED_NAMES}) library.symbol(name);

  auto init_ptr_fonctions_fn = library.function<ia_init_ptr_fonctions_fn>("init_ptr_fonctions");
  auto init_ia_fn = library.function<ia_init_ia_fn>("init_ia");
  auto tour_fn = library.function<ia_tour_fn>("tour");
  // For a data symbol the resolved address is the variable itself, so these pointers read the
  // library's globals.
  auto id_global = static_cast<int32_t*>(library.symbol("ID"));
  auto map_global = static_cast<Case***>(library.symbol("map"));
  auto table_global = static_cast<ia_service**>(library.symbol("ptr_fonctions"));

  std::vector<ia_service> table = make_table();
  init_ptr_fonctions_fn(table.data());
  // The library has to keep the table's own address.
  if (*table_global != table.data()) fail("ptr_fonctions does not hold the table's address");
  {
    // The scope restores standard output before the checks below run.
    StdoutToFile capture(trace_path);
    init_ia_fn();
  }
  if (*id_global != kOwnId) fail("ID is " + std::to_string(*id_global) + " after init_ia");
  if (*map_global == nullptr) fail("map is null after init_ia");

  constexpr int kTurns = 3;
  for (current_turn = 1; current_turn <= kTurns; ++current_turn) {
    // The previous turn's aller_xy calls moved the own player, so each turn starts again from the
    // middle.
    own_x = 3;
    own_y = 3;
    int32_t result = 0;
    {
      StdoutToFile capture(trace_path);
      result = tour_fn();
    }
    if (result != 1) fail("tour returned " + std::to_string(result) + " with moves left");
  }

  // The decorated routines are callable too.
  library.function<ia_void_routine_fn>(IA_SYMBOL_PARSE_MAP)();
  {
    StdoutToFile capture(trace_path);
    library.function<ia_void_routine_fn>(IA_SYMBOL_DRAW_MAP)();
  }

  const std::vector<std::string> lines = read_lines(trace_path);
  std::size_t at = 0;
  for (int turn = 1; turn <= kTurns; ++turn) at = check_turn(lines, at, turn);
  // After the turns only draw_map's dump may remain, three lines per row: 21 lines for the 7 x 7
  // board.
  if (at + 3 * static_cast<std::size_t>(kSize) != lines.size())
    fail("the final dump does not have " + std::to_string(3 * kSize) + " lines");
  std::printf("load_host: %d turns played through %s\n", kTurns, argv[1]);
  return 0;
}
