// A seat's times as the match keeps them: sums that saturate instead of
// overflowing, clocks that go back, and a match whose seat's clock answers
// the extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/bots.h"
#include "rules/match.h"
#include "rules/saturating.h"

namespace arena {
namespace {

constexpr long long kMax = std::numeric_limits<long long>::max();
constexpr long long kMin = std::numeric_limits<long long>::min();

TEST(ArenaTiming, SaturatingArithmetic) {
  struct Case {
    long long a, b, sum;
  } sums[] = {{1, 2, 3}, {kMax, 1, kMax}, {kMax, kMax, kMax}, {kMax - 5, 5, kMax}, {kMin, -1, kMin}, {kMin, kMax, -1}};
  for (const Case& c : sums) EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
  struct Span {
    long long earlier, later, elapsed;
  } spans[] = {{10, 15, 5}, {15, 10, 0}, {0, kMax, kMax}, {kMin, kMax, kMax}, {-5, kMax, kMax}, {kMax, kMin, 0}};
  for (const Span& s : spans)
    EXPECT_EQ(elapsed_between(s.earlier, s.later), s.elapsed) << s.earlier << " .. " << s.later;
}

TEST(ArenaTiming, HugeTurnsSaturateAndTheMeanStaysFinite) {
  TurnTiming t;
  t.add_turn(kMax);
  t.add_turn(kMax);
  t.add_turn(-7);  // counted as 0
  EXPECT_EQ(t.turns, 3);
  EXPECT_EQ(t.total_ns, kMax);
  EXPECT_EQ(t.max_ns, kMax);

  t.add_cpu_reading(1000, false);  // after init_ia: in the total, no turn's
  EXPECT_EQ(t.cpu_total_ns, 1000);
  EXPECT_EQ(t.cpu_max_ns, 0);
  t.add_cpu_reading(4000, true);
  EXPECT_EQ(t.cpu_max_ns, 3000);
  t.add_cpu_reading(500, true);  // a clock that went back adds nothing
  EXPECT_EQ(t.cpu_total_ns, 4000);
  t.add_cpu_reading(kMax, true);
  t.add_cpu_reading(kMin, true);
  EXPECT_EQ(t.cpu_total_ns, kMax);
  EXPECT_EQ(t.cpu_max_ns, kMax - 4000);
}

// A bot whose processor clock answers the extremes, turn after turn.
class ClockAtTheEnds final : public Seat {
 public:
  std::string label() const override { return "ends"; }
  std::string kind() const override { return "bot"; }
  void start(PlayerPort&) override {}
  void play_turn(PlayerPort&) override { ++turns_; }
  bool always_timed() const override { return true; }
  std::optional<std::chrono::nanoseconds> cpu_time() const override {
    return std::chrono::nanoseconds(turns_ % 2 == 1 ? kMax : kMin);
  }

 private:
  int turns_ = 0;
};

TEST(ArenaTiming, AMatchWithAClockAtTheEndsReportsFiniteTimes) {
  GameConfig config;
  config.round_limit = 6;
  std::vector<std::unique_ptr<Seat>> seats;
  seats.push_back(std::make_unique<ClockAtTheEnds>());
  seats.push_back(make_bot("idle", 1));
  Match match(config, std::move(seats));
  const Standings standings = match.run();
  const SeatStanding& s = standings.seats[0];
  ASSERT_TRUE(s.cpu_known);
  EXPECT_TRUE(std::isfinite(s.cpu_total_ms) && std::isfinite(s.mean_cpu_ms) && std::isfinite(s.max_cpu_ms));
  EXPECT_DOUBLE_EQ(s.cpu_total_ms, static_cast<double>(kMax) / 1e6);
  EXPECT_EQ(s.timed_turns, 6);
  EXPECT_TRUE(std::isfinite(s.mean_turn_ms));
  EXPECT_NE(format_standings(standings).find(" / "), std::string::npos);
}

}  // namespace
}  // namespace arena
