// Prints the README's table of how many games an Elo difference needs:
//   arena_judging_table [draw ratio]   (default 0.3)
// Games are taken as independent, so groups of g games change nothing but
// the unit: g times fewer groups. Near a score of 0 or 1 the share of draws
// is cut to what the score allows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "judging/match_count.h"

int main(int argc, char** argv) {
  using namespace arena::judging;
  try {
    const double wanted_draws = argc > 1 ? std::strtod(argv[1], nullptr) : 0.3;
    const SprtParameters sprt;
    std::printf(
        "| Elo | score | draws | games for a 95 %% error below the difference | SPRT %s: P(H1) | expected games |\n",
        format_sprt_parameters(sprt).c_str());
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    for (double elo : {-10.0, 0.0, 2.5, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 400.0}) {
      const double score = score_from_elo(elo);
      const double draws = std::fmin(wanted_draws, 2 * std::fmin(score, 1 - score));
      const double variance = game_variance(score, draws);
      const std::optional<std::int64_t> games = samples_for_error_below(elo, variance);
      const SprtForecast forecast = forecast_sprt(elo, variance, sprt);
      std::printf("| %+g | %.4f | %.2f | %s | %.3f | %.0f |\n", elo, score, draws,
                  games ? std::to_string(*games).c_str() : "never", forecast.probability_h1, forecast.expected_samples);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "arena_judging_table: %s\n", error.what());
    return 2;
  }
}
