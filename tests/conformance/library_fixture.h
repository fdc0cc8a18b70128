// The fixture of the player's suites: a recording host, a scripted
// generator and a captured trace, with the player bound to the host.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ia/host_api.h"
#include "support/fake_host.h"
#include "support/scripted_random.h"
#include "support/trace_capture.h"

namespace ia_test {

using Log = std::vector<std::string>;

class LibraryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(host.faults(), 0) << "the player called a slot it must never use";
    // The table dies with the fixture; leave no dangling binding behind.
    init_ptr_fonctions(nullptr);
  }

  // Binds the host's table and builds a world of these sizes, then forgets
  // the set-up calls so that a test's log starts with its own calls.
  void start_game(std::int32_t hauteur, std::int32_t largeur, std::int32_t players = 1, std::int32_t own_id = 0) {
    host.set_game(hauteur, largeur, players, own_id);
    init_ptr_fonctions(host.table());
    init_ia();
    host.clear_calls();
  }

  // The moves read only the mirror, so their tests write it directly.
  static void set_mirror(std::int32_t x, std::int32_t y, std::int32_t code, std::int32_t boom) {
    map[y][x] = Case{code, boom};
  }

  // Puts the own player on (x, y) in both the mirror's record and the host.
  void place_own(std::int32_t x, std::int32_t y) {
    PLAYERS[ID].x = x;
    PLAYERS[ID].y = y;
    host.players.at(static_cast<std::size_t>(host.mon_id)).x = x;
    host.players.at(static_cast<std::size_t>(host.mon_id)).y = y;
  }

  FakeHost host;
  ScriptedRandom random;
  TraceCapture trace;
};

// The danger levels as the dump lays them out: one row per x, one column per y.
inline std::vector<std::vector<std::int32_t>> danger_rows() {
  std::vector<std::vector<std::int32_t>> rows;
  rows.reserve(static_cast<std::size_t>(std::max(HAUTEUR, 0)));
  for (std::int32_t x = 0; x < HAUTEUR; ++x) {
    std::vector<std::int32_t> row;
    row.reserve(static_cast<std::size_t>(std::max(LARGEUR, 0)));
    for (std::int32_t y = 0; y < LARGEUR; ++y) row.push_back(map[y][x].boom);
    rows.push_back(row);
  }
  return rows;
}

// A distance service that answers a script in turn, whatever the cell: for
// checking which of the repeated queries a test really uses.
inline std::function<std::int32_t(std::int32_t, std::int32_t)> distance_answers(AnswerSequence answers) {
  return [answers](std::int32_t, std::int32_t) mutable { return answers.next(); };
}

// n copies of a call, for long regular stretches of a log.
inline Log repeat(const std::string& call, int n) { return Log(static_cast<std::size_t>(n), call); }

inline Log concat(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace ia_test
