// The library's behaviour signature: a fixed game of turns against the
// recording host and the scripted generator, every trace byte and every
// host call (service, arguments, answer) folded into one FNV-1a 64 hash,
// compared with the value kept in library_signature.txt beside this file.
//
// A change that alters what the library asks, answers or prints changes
// the value. Such a change updates library_signature.txt in the same commit
// and says so in its message; a change that should not alter behaviour
// must leave the value as it is. The failure message gives the new value;
// IA_SIGNATURE_DUMP=FILE writes the hashed bytes to FILE, for diffing two
// builds to see what changed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ia/host_api.h"
#include "support/fake_host.h"
#include "support/scripted_random.h"
#include "support/trace_capture.h"

namespace ia_test {
namespace {

class Fnv1a64 {
 public:
  Fnv1a64() {
    if (const char* path = std::getenv("IA_SIGNATURE_DUMP")) dump_.open(path, std::ios::binary);
  }
  void add(std::string_view bytes) {
    if (dump_.is_open()) dump_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (const char c : bytes) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 0x100000001b3u;
    }
  }
  void add(std::int32_t value) { add(std::to_string(value)); }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325u;
  std::ofstream dump_;
};

// A small generator for the game's layout and the scripted draws, so that
// the set-up itself does not depend on the platform's rand().
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  std::int32_t below(std::int32_t bound) {
    return static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(bound));
  }

 private:
  std::uint32_t state_;
};

constexpr std::int32_t kHauteur = 11;
constexpr std::int32_t kLargeur = 13;
constexpr std::int32_t kPlayers = 3;
constexpr std::int32_t kOwnId = 1;
constexpr int kTurns = 16;

// The board of a turn: walls on the odd-odd cells, then blocks, bonuses,
// fire and bombs (delays and powers that give every kind of level) drawn
// by the layout generator; the players on their cells.
// One cell that is not a wall, drawn by the layout generator.
void lay_out_open_cell(FakeHost& host, Lcg& layout, int turn, std::int32_t x, std::int32_t y) {
  const std::int32_t roll = layout.below(40);
  if (roll < 6) host.set_code(x, y, CASE_BLOC);
  if (roll == 6) host.set_code(x, y, CASE_BONUS_BOMBE);
  if (roll == 7) host.set_code(x, y, CASE_BONUS_PUISSANCE);
  if (roll == 8) host.set_code(x, y, CASE_BONUS_DEPLACEMENT);
  if (roll == 9) host.set_code(x, y, CASE_FEU);
  if (roll == 10) host.set_code(x, y, 103 + 4 * layout.below(2));  // codes with no name
  if (roll == 11 || roll == 12) {
    const std::int32_t delay = layout.below(9) - 2 + turn % 3;
    const std::int32_t power = 1 + layout.below(6);
    host.place_bomb(x, y, delay, power, roll == 11 ? CASE_BOMBE : CASE_BOMBE_JOUEUR);
  }
}

void lay_out_board(FakeHost& host, Lcg& layout, int turn) {
  host.codes.clear();
  host.bombs.clear();
  for (std::int32_t x = 0; x < kHauteur; ++x) {
    for (std::int32_t y = 0; y < kLargeur; ++y) {
      if (x % 2 == 1 && y % 2 == 1) {
        host.set_code(x, y, CASE_MUR);
      } else {
        lay_out_open_cell(host, layout, turn, x, y);
      }
    }
  }
  // A bomb near the own player on most turns, so that the escape runs.
  const FakePlayer& own = host.players[static_cast<std::size_t>(kOwnId)];
  if (turn % 4 != 3) {
    const std::int32_t bomb_x = own.x + (turn % 2 == 0 ? 1 : -1);
    if (bomb_x >= 0 && bomb_x < kHauteur) host.place_bomb(bomb_x, own.y, turn % 5 - 1, 4 + turn % 3);
  }
  for (std::int32_t i = 0; i < kPlayers; ++i) {
    const FakePlayer& p = host.players[static_cast<std::size_t>(i)];
    if (host.codes.count({p.x, p.y}) == 0 || i == kOwnId) host.set_code(p.x, p.y, i);
  }
}

void add_calls(Fnv1a64& hash, FakeHost& host) {
  for (const HostCall& call : host.calls()) {
    hash.add(call.text());
    hash.add("=");
    hash.add(call.answer);
    hash.add("\n");
  }
  host.clear_calls();
}

std::uint64_t play_fixed_game() {
  FakeHost host;
  Lcg layout(20260101u);
  std::vector<int> draws;
  draws.reserve(6000);
  for (int i = 0; i < 6000; ++i) draws.push_back(static_cast<int>(layout.next() & 0x7fff));
  ScriptedRandom random(draws, 7);
  random.set_clock(1234567);
  TraceCapture trace;
  Fnv1a64 hash;

  host.set_game(kHauteur, kLargeur, kPlayers, kOwnId);
  host.players[0] = FakePlayer{0, 0, 3, 1, 1};
  host.players[1] = FakePlayer{4, 6, 2, 1, 2};
  host.players[2] = FakePlayer{10, 12, 5, 0, 0};
  host.nombre_tours = 200;
  host.nombre_joueurs_lice = 2;
  host.aller_xy_moves_player = true;
  host.aller_xy_result = 1;
  host.poser_bombe_result = 1;
  host.deplacements_restants = AnswerSequence({3, 2, 1, 0, 4, 3, 3, 1, 2, 0, 5, 2}, 2);
  host.peut_poser_bombe = AnswerSequence({1, 0, 1, 1, 0}, 1);
  lay_out_board(host, layout, 0);

  init_ptr_fonctions(host.table());
  init_ia();
  hash.add("init_ia\n");
  add_calls(hash, host);
  hash.add(trace.text());
  trace.clear();
  for (const unsigned seed : random.seeds()) hash.add(static_cast<std::int32_t>(seed));

  for (int turn = 1; turn <= kTurns; ++turn) {
    host.tour_courant = turn;
    lay_out_board(host, layout, turn);
    const auto step = [&](const char* name, std::int32_t result) {
      hash.add(name);
      hash.add(result);
      hash.add("\n");
      add_calls(hash, host);
      hash.add(trace.text());
      trace.clear();
    };
    step("tour", tour());
    // Every exported routine on its own too, on the board tour left.
    parse_map();
    step("parse_map", 0);
    draw_map();
    step("draw_map", 0);
    step("fuite", fuite());
    step("bonus", bonus());
    step("simul_bombe", simul_bombe());
  }
  hash.add(random.taken());
  init_ptr_fonctions(nullptr);
  return hash.value();
}

std::string expected_signature() {
  std::ifstream in(IA_SIGNATURE_FILE);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') return line;
  }
  return "(no value in " IA_SIGNATURE_FILE ")";
}

std::string as_hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

TEST(LibrarySignature, FixedGameHashesToTheKeptValue) {
  const std::string actual = as_hex(play_fixed_game());
  EXPECT_EQ(actual, expected_signature())
      << "The library's behaviour changed. If that is intended, put " << actual << " in " << IA_SIGNATURE_FILE
      << " in the same commit and say so in its message.";
}

TEST(LibrarySignature, SameGameTwiceGivesTheSameValue) {
  // A fresh init_ia in between: nothing of the first game may leak into the second.
  EXPECT_EQ(play_fixed_game(), play_fixed_game());
}

}  // namespace
}  // namespace ia_test
