/*
 * Parses, checks, prints and evaluates SPRT settings. Comma-separated key=value text is split and
 * trimmed into the four fields, and check_sprt_parameters validates them. number_text prints
 * values that strtod reads back exactly, so format and parse round-trip. sprt_bounds and sprt_llr
 * both validate the parameters before use. sprt_result compares the LLR with the bounds, and its
 * overloads for ScoreMoments and raw group scores reduce to the count, mean and variance form.
 */
#include "judging/sprt.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace arena::judging {

namespace {

std::string_view trimmed(std::string_view text) {
  // Only spaces and tabs count as blank; other whitespace stays and then fails as a key or number.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// strtod on a copy: from_chars for floating point is missing from some
// runtimes the project builds with. Only plain decimal numbers pass.
double parse_number(std::string_view key, std::string_view value) {
  if (value.empty()) throw std::invalid_argument("sprt: " + std::string(key) + " has no value");
  // The filter rejects "inf", "nan" and hexadecimal input, which strtod would otherwise accept.
  for (char c : value)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      throw std::invalid_argument("sprt: " + std::string(key) + "=" + std::string(value) + " is not a number");
  const std::string copy(value);
  char* end = nullptr;
  // strtod only sets errno and never clears it, so a stale ERANGE could reject a good value.
  errno = 0;
  const double number = std::strtod(copy.c_str(), &end);
  // This catches text the filter lets through but that is no whole number, such as "1-2", "--1" or
  // ".".
  if (end != copy.c_str() + copy.size())
    throw std::invalid_argument("sprt: " + std::string(key) + "=" + copy + " is not a number");
  // Rejects values beyond double's range, for example "1e999".
  if (errno == ERANGE || !std::isfinite(number))
    throw std::invalid_argument("sprt: " + std::string(key) + "=" + copy + " is out of range");
  return number;
}

std::string number_text(double value) {
  char text[32];
  // %.17g always reads back exactly, so it is the fallback.
  std::snprintf(text, sizeof text, "%.17g", value);
  // The shortest of %.15g, %.16g, %.17g that reads back exactly.
  for (int digits = 15; digits < 17; ++digits) {
    char shorter[32];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
    if (std::strtod(shorter, nullptr) == value) return shorter;
  }
  return text;
}

}  // namespace

void check_sprt_parameters(const SprtParameters& p) {
  if (!std::isfinite(p.elo0) || !std::isfinite(p.elo1) || !std::isfinite(p.alpha) || !std::isfinite(p.beta))
    throw std::invalid_argument("sprt: every value must be a finite number");
  if (!(p.alpha > 0 && p.alpha < 1)) throw std::invalid_argument("sprt: alpha must lie strictly between 0 and 1");
  if (!(p.beta > 0 && p.beta < 1)) throw std::invalid_argument("sprt: beta must lie strictly between 0 and 1");
  if (!(p.alpha + p.beta < 1)) throw std::invalid_argument("sprt: alpha + beta must be below 1");
  if (!(p.elo1 > p.elo0)) throw std::invalid_argument("sprt: elo1 must be greater than elo0");
}

SprtParameters parse_sprt_parameters(std::string_view text) {
  SprtParameters parameters;
  // seen, fields and kKeys share one index per key. seen makes a repeated key an error instead of
  // a silent overwrite.
  bool seen[4] = {false, false, false, false};
  double* const fields[4] = {&parameters.elo0, &parameters.elo1, &parameters.alpha, &parameters.beta};
  constexpr std::string_view kKeys[4] = {"elo0", "elo1", "alpha", "beta"};

  // Empty or blank text leaves every default and is still checked.
  if (!trimmed(text).empty()) {
    std::string_view rest = text;
    while (true) {
      // With no comma left, substr takes the rest of the text as the last item.
      const std::size_t comma = rest.find(',');
      const std::string_view item = trimmed(rest.substr(0, comma));
      // Leading, trailing or doubled commas produce an empty item and throw here.
      if (item.empty()) throw std::invalid_argument("sprt: an empty item in " + quoted(text));
      const std::size_t equals = item.find('=');
      if (equals == std::string_view::npos) throw std::invalid_argument("sprt: " + quoted(item) + " is not key=value");
      const std::string_view key = trimmed(item.substr(0, equals));
      const std::string_view value = trimmed(item.substr(equals + 1));
      std::size_t index = 0;
      while (index < 4 && kKeys[index] != key) ++index;
      if (index == 4)
        throw std::invalid_argument("sprt: unknown key " + quoted(key) + " (known: elo0, elo1, alpha, beta)");
      if (seen[index]) throw std::invalid_argument("sprt: " + std::string(key) + " is given twice");
      seen[index] = true;
      *fields[index] = parse_number(key, value);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  check_sprt_parameters(parameters);
  return parameters;
}

std::string format_sprt_parameters(const SprtParameters& p) {
  return "elo0=" + number_text(p.elo0) + ",elo1=" + number_text(p.elo1) + ",alpha=" + number_text(p.alpha) +
         ",beta=" + number_text(p.beta);
}

SprtBounds sprt_bounds(const SprtParameters& p) {
  check_sprt_parameters(p);
  // With the default α = β = 0.05 the bounds are ln(1/19) ≈ −2.944 and ln(19) ≈ 2.944.
  // check_sprt_parameters' α + β < 1 keeps lower < 0 < upper.
  return {std::log(p.beta / (1 - p.alpha)), std::log((1 - p.beta) / p.alpha)};
}

double sprt_llr(std::int64_t samples, double mean, double variance, const SprtParameters& p) {
  check_sprt_parameters(p);
  if (samples < 0) throw std::invalid_argument("sprt: a negative number of samples");
  if (!(mean >= 0 && mean <= 1)) throw std::invalid_argument("sprt: a mean score outside [0, 1]");
  if (!(variance >= 0)) throw std::invalid_argument("sprt: a negative variance");
  // A zero variance would divide by zero, so the LLR stays 0 and the test continues.
  if (samples == 0 || variance == 0) return 0.0;
  const double s0 = score_from_elo(p.elo0);
  const double s1 = score_from_elo(p.elo1);
  // With elo0 = 0 and elo1 = 5, s0 = 0.5 and s1 ≈ 0.5072. The LLR grows with N and is positive
  // only for a mean above their midpoint, ≈ 0.5036.
  return static_cast<double>(samples) * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance);
}

const char* sprt_state_text(SprtState state) {
  switch (state) {
    case SprtState::kContinue:
      return "continue";
    case SprtState::kAcceptH0:
      return "H0 accepted";
    case SprtState::kAcceptH1:
      return "H1 accepted";
  }
  // Reached only for a value outside the three enumerators.
  return "continue";
}

SprtResult sprt_result(std::int64_t samples, double mean, double variance, const SprtParameters& parameters) {
  SprtResult result;
  result.llr = sprt_llr(samples, mean, variance, parameters);
  result.bounds = sprt_bounds(parameters);
  // Upper is tested first and both bounds are inclusive. Because lower < upper, at most one state
  // can apply.
  if (result.llr >= result.bounds.upper)
    result.state = SprtState::kAcceptH1;
  else if (result.llr <= result.bounds.lower)
    result.state = SprtState::kAcceptH0;
  return result;
}

SprtResult sprt_result(const ScoreMoments& groups, const SprtParameters& parameters) {
  // The mean is clamped so that one rounded just outside [0, 1] does not make sprt_llr throw.
  return sprt_result(groups.count(), std::fmin(1.0, std::fmax(0.0, groups.mean())), groups.variance(), parameters);
}

SprtResult sprt_result(std::span<const double> group_scores, const SprtParameters& parameters) {
  ScoreMoments groups;
  // ScoreMoments::add throws on a bad score. An empty span gives count 0, an LLR of 0, and
  // "continue".
  for (double score : group_scores) groups.add(score);
  return sprt_result(groups, parameters);
}

}  // namespace arena::judging
