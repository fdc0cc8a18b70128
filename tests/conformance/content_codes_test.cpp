// The blast obstacle test, written for speed as an unsigned range test,
// against its meaning stated plainly with signed comparisons, over every
// code near the named ones and near each player count, and the extremes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "host/content_codes.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Players (below the count), the empty cell, fire and bombs (109 and up)
// let a ray pass; everything else stops it.
bool obstacle_as_stated(std::int32_t code, std::int32_t player_count) {
  if (code < player_count) return false;
  if (code == 108) return false;
  if (code == CASE_VIDE) return false;
  if (code >= CASE_BOMBE) return false;
  return true;
}

std::vector<std::int32_t> codes_around(const std::vector<std::int32_t>& centres) {
  std::vector<std::int32_t> codes;
  for (std::int64_t code = -300; code <= 300; ++code) codes.push_back(static_cast<std::int32_t>(code));
  for (std::int32_t centre : centres) {
    for (std::int64_t d = -3; d <= 3; ++d) {
      const std::int64_t code = std::int64_t{centre} + d;
      if (code >= kMin && code <= kMax) codes.push_back(static_cast<std::int32_t>(code));
    }
  }
  return codes;
}

TEST(BlastObstacle, MatchesItsStatedMeaningForEveryPlayerCount) {
  std::vector<std::int32_t> counts = {kMin, kMin + 1, kMin + 107, kMin + 108, kMin + 109, -65536, -1000, -2,  -1,
                                      0,    1,        2,          3,          4,          9,      10,    16,  99,
                                      100,  101,      102,        106,        107,        108,    109,   110, 111,
                                      1000, 65535,    65536,      65537,      kMax - 1,   kMax};
  for (std::int32_t count = -20; count <= 130; ++count) counts.push_back(count);
  const std::vector<std::int32_t> codes = codes_around(counts);
  for (std::int32_t count : counts) {
    for (std::int32_t code : codes) {
      ASSERT_EQ(ia::codes::is_blast_obstacle(code, count), obstacle_as_stated(code, count))
          << "code " << code << ", player count " << count;
    }
  }
}

TEST(BlastObstacle, NamedCodesWithFourPlayers) {
  struct Case {
    std::int32_t code;
    bool obstacle;
  };
  const Case cases[] = {{kMin, false}, {-1, false},  {0, false},   {3, false},   {4, true},
                        {99, true},    {100, false}, {101, true},  {102, true},  {107, true},
                        {108, false},  {109, false}, {110, false}, {kMax, false}};
  for (const Case& c : cases) EXPECT_EQ(ia::codes::is_blast_obstacle(c.code, 4), c.obstacle) << c.code;
}

}  // namespace
