// The library against reference_stats.py, the independent Python version of
// the same formulas. The expectations file is in the test's working folder:
// made by the script before the tests natively, copied from the committed
// copy where Python cannot run (under wine).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "judging/elo.h"
#include "judging/match_count.h"
#include "judging/pairwise.h"
#include "judging/plackett_luce.h"
#include "judging/sprt.h"

namespace arena::judging {
namespace {

using nlohmann::json;

// The document is parsed once, on first use, and kept for later tests; if loading throws, the
// static stays uninitialized and the next call tries again.
const json& reference() {
  static const json document = [] {
    std::ifstream in("reference_stats.json");
#ifdef ARENA_JUDGING_REFERENCE
    // Run by hand from another folder.
    if (!in) in.open(ARENA_JUDGING_REFERENCE);
#endif
    // The working folder is tried first; the compile-time path is used only when that file cannot
    // be opened.
    if (!in) throw std::runtime_error("reference_stats.json is missing from the working folder");
    return json::parse(in);
  }();
  return document;
}

// The file holds 12 significant digits; infinities are "+inf" / "-inf".
void expect_value(const json& expected, double actual, const std::string& what) {
  // Strings may only be the two infinity markers. Numbers pass within 1e-9 plus 1e-9 of their
  // size, so an expected 400 allows about 4e-7.
  if (expected.is_string()) {
    const double infinity = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(expected == "+inf" || expected == "-inf") << what << ": " << expected;
    EXPECT_EQ(actual, expected == "+inf" ? infinity : -infinity) << what;
    return;
  }
  const double value = expected.get<double>();
  EXPECT_NEAR(actual, value, 1e-9 + 1e-9 * std::fabs(value)) << what;
}

void expect_estimate(const json& expected, const std::optional<EloEstimate>& actual, const std::string& what) {
  // A null expectation means the library must give no estimate.
  if (expected.is_null()) {
    EXPECT_FALSE(actual.has_value()) << what;
    return;
  }
  ASSERT_TRUE(actual.has_value()) << what;
  // The sample count is compared exactly, and the rest with expect_value's tolerance.
  EXPECT_EQ(actual->samples, expected["samples"].get<std::int64_t>()) << what;
  expect_value(expected["score"], actual->score, what + " score");
  expect_value(expected["variance"], actual->variance, what + " variance");
  expect_value(expected["elo"], actual->elo, what + " elo");
  expect_value(expected["elo_low"], actual->elo_low, what + " elo_low");
  expect_value(expected["elo_high"], actual->elo_high, what + " elo_high");
  expect_value(expected["error_95"], actual->error_95, what + " error_95");
}

SprtParameters parameters_of(const json& p) {
  // Reads elo0, elo1, alpha and beta, in that order, into SprtParameters.
  return {p["elo0"].get<double>(), p["elo1"].get<double>(), p["alpha"].get<double>(), p["beta"].get<double>()};
}

std::vector<Fate> fates_of(const json& fates) {
  std::vector<Fate> result;
  // A null fate stands for a survivor, and a number for the round of death.
  for (const json& f : fates) result.push_back(f.is_null() ? Fate::survived() : Fate::died_in_round(f.get<int>()));
  return result;
}

// Compared exactly, without a tolerance.
TEST(Reference, TheSameZ) { EXPECT_EQ(reference()["z95"].get<double>(), kZ95); }

TEST(Reference, EstimatesAndLosFromCounts) {
  const json& cases = reference()["counts"];
  // The minimum sizes make an empty or cut-short file fail instead of passing with no cases.
  ASSERT_GE(cases.size(), 10u);
  for (const json& c : cases) {
    const PairCounts counts{c["wins"].get<std::int64_t>(), c["draws"].get<std::int64_t>(),
                            c["losses"].get<std::int64_t>()};
    // Labels each case in messages as wins/draws/losses.
    const std::string what = c["wins"].dump() + "/" + c["draws"].dump() + "/" + c["losses"].dump();
    expect_estimate(c["estimate"], estimate_from_counts(counts), what);
    expect_value(c["los"], likelihood_of_superiority(counts), what + " los");
  }
}

TEST(Reference, EstimatesFromGroups) {
  const json& cases = reference()["groups"];
  ASSERT_GE(cases.size(), 5u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<double> scores = cases[i]["scores"].get<std::vector<double>>();
    expect_estimate(cases[i]["estimate"], estimate_from_groups(scores), "groups case " + std::to_string(i));
  }
}

TEST(Reference, SprtLlrBoundsAndState) {
  const json& cases = reference()["sprt"];
  ASSERT_GE(cases.size(), 5u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const json& c = cases[i];
    const std::string what = "sprt case " + std::to_string(i);
    // Each case runs the whole score list through sprt_result and checks the log-likelihood ratio,
    // both bounds and the state text.
    const SprtResult result = sprt_result(c["scores"].get<std::vector<double>>(), parameters_of(c["parameters"]));
    expect_value(c["llr"], result.llr, what + " llr");
    expect_value(c["lower"], result.bounds.lower, what + " lower");
    expect_value(c["upper"], result.bounds.upper, what + " upper");
    EXPECT_EQ(sprt_state_text(result.state), c["state"].get<std::string>()) << what;
  }
}

TEST(Reference, PlackettLuceUpdates) {
  const json& cases = reference()["plackett_luce"];
  ASSERT_GE(cases.size(), 5u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const json& c = cases[i];
    const std::string what = "rating case " + std::to_string(i);
    std::vector<Rating> before;
    for (const json& r : c["ratings"]) before.push_back({r[0].get<double>(), r[1].get<double>()});
    // The ranks come from the fates and are checked against the file before they feed the update,
    // so a ranking error shows apart from an update error.
    const std::vector<int> ranks = ranks_from_fates(fates_of(c["fates"]));
    EXPECT_EQ(ranks, c["ranks"].get<std::vector<int>>()) << what;
    const std::vector<Rating> after = plackett_luce_update(before, ranks);
    ASSERT_EQ(after.size(), c["after"].size()) << what;
    for (std::size_t p = 0; p < after.size(); ++p) {
      expect_value(c["after"][p][0], after[p].mu, what + " mu of " + std::to_string(p));
      expect_value(c["after"][p][1], after[p].sigma, what + " sigma of " + std::to_string(p));
    }
  }
}

TEST(Reference, PlackettLuceOverASeriesOfMatches) {
  const json& series = reference()["plackett_luce_series"];
  // One FreeForAllRatings carries the ratings from match to match, so small differences in the
  // update would build up over the series.
  FreeForAllRatings ratings(series["players"].get<std::size_t>());
  for (const json& match : series["matches"])
    ratings.add_match(match["seats"].get<std::vector<std::size_t>>(), fates_of(match["fates"]));
  const json& final_ratings = series["final"];
  // The file must give one final rating per player.
  ASSERT_EQ(final_ratings.size(), ratings.players());
  for (std::size_t p = 0; p < ratings.players(); ++p) {
    const std::string what = "player " + std::to_string(p);
    expect_value(final_ratings[p][0], ratings.rating(p).mu, what + " mu");
    expect_value(final_ratings[p][1], ratings.rating(p).sigma, what + " sigma");
    expect_value(final_ratings[p][2], ratings.rating(p).conservative(), what + " mu - 3 sigma");
  }
}

TEST(Reference, ForecastsOfMatchCounts) {
  const json& cases = reference()["forecasts"];
  ASSERT_GE(cases.size(), 5u);
  for (const json& c : cases) {
    const double elo = c["elo"].get<double>();
    const std::string what = "forecast at " + c["elo"].dump() + " Elo, draws " + c["draw_ratio"].dump();
    // The per-game variance comes from the score at this Elo and the draw ratio, and it feeds both
    // the SPRT forecast and the sample count.
    const double variance = game_variance(score_from_elo(elo), c["draw_ratio"].get<double>());
    expect_value(c["variance"], variance, what + " variance");
    const SprtForecast forecast = forecast_sprt(elo, variance, parameters_of(c["parameters"]));
    expect_value(c["probability_h1"], forecast.probability_h1, what + " P(H1)");
    expect_value(c["expected_samples"], forecast.expected_samples, what + " expected samples");
    // samples_for_error_below may give no value; the file stores null for those cases.
    const std::optional<std::int64_t> n = samples_for_error_below(elo, variance);
    if (c["samples_for_error"].is_null())
      EXPECT_FALSE(n.has_value()) << what;
    else
      EXPECT_EQ(n, c["samples_for_error"].get<std::int64_t>()) << what;
  }
}

}  // namespace
}  // namespace arena::judging
