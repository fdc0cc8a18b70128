/*
 * Collects B's pairwise results against A from match records that arrive in any order. Records
 * wait in pending_ by group until their group is whole and is the next one due. Then take_group
 * folds that group's mean score into the moments behind the Elo estimate and, when SPRT parameters
 * were given, into the test state. add is the only caller of take_group, and take_group is the
 * only place counts, moments and state change; progress_line and verdict only read them.
 */
#include "commands/compare/comparison.h"

#include <cstdio>

#include "judging/pairwise.h"

#include "commands/common/decimal_text.h"

namespace arena::app {

Comparison::Comparison(std::string a, std::string b, int rotations, std::optional<judging::SprtParameters> sprt)
    : a_(std::move(a)), b_(std::move(b)), rotations_(rotations), sprt_(sprt) {}

bool Comparison::add(const MatchRecord& record) {
  // Once the test has decided, or when the record belongs to a group already taken, the record is
  // ignored and the current decision is returned.
  if (decided() || record.group < next_group_) return decided();
  std::vector<MatchRecord>& group = pending_[record.group];
  group.push_back(record);
  // Groups are taken whole and in order, so the verdict does not depend on
  // which thread finished first.
  while (!decided()) {
    const auto next = pending_.find(next_group_);
    // A group is whole at rotations_ records. For example, with rotations 3, a full group 1 waits
    // while group 0 has two records; both are taken in turn when group 0's third record arrives.
    if (next == pending_.end() || static_cast<int>(next->second.size()) < rotations_) break;
    take_group(next->second);
    pending_.erase(next);
    ++next_group_;
  }
  return decided();
}

void Comparison::take_group(const std::vector<MatchRecord>& group) {
  double sum = 0;
  int games = 0;
  for (const MatchRecord& record : group) {
    // Every pairing of a seat played by B with a seat played by A counts as one game, so a match
    // with two A seats and one B seat adds two games.
    for (const SeatRecord& b : record.seats) {
      if (b.player != b_) continue;
      for (const SeatRecord& a : record.seats) {
        if (a.player != a_) continue;
        const judging::Outcome outcome = judging::pairwise_outcome(judged_fate(b), judged_fate(a));
        counts_.add(outcome);
        sum += judging::outcome_score(outcome);
        ++games;
      }
    }
  }
  // A group with no A-B pairing adds no sample, yet next_group_ still moves past it, so groups()
  // and matches() can count fewer groups than were taken.
  if (games == 0) return;
  // The sample is the group's mean score per game; for example, three games whose scores sum to
  // 1.5 give 0.5.
  moments_.add(sum / games);
  // The test is re-evaluated after every group, and once state_ leaves kContinue, add takes no
  // further records.
  if (sprt_) state_ = judging::sprt_result(moments_, *sprt_).state;
}

// Recomputed from the moments on every call rather than stored.
std::optional<judging::SprtResult> Comparison::sprt() const {
  if (!sprt_) return std::nullopt;
  return judging::sprt_result(moments_, *sprt_);
}

std::string Comparison::progress_line() const {
  std::string line = "games " + std::to_string(counts_.games()) + "  Elo " + judging::format_estimate(elo());
  if (const auto test = sprt()) {
    line += "  LLR " + fixed(test->llr, 2) + " (" + fixed(test->bounds.lower, 2) + ", " + fixed(test->bounds.upper, 2) +
            ")";
  }
  return line;
}

std::string Comparison::verdict() const {
  const std::string after = " after " + std::to_string(matches()) + " matches";
  // With SPRT parameters, only the test's state decides the verdict and the Elo interval is not
  // consulted.
  if (sprt_) {
    switch (state_) {
      case judging::SprtState::kAcceptH1:
        return "H1 accepted" + after + ": B (" + b_ + ") is stronger than A (" + a_ + ") by at least " +
               judging::format_elo(sprt_->elo1) + " Elo";
      case judging::SprtState::kAcceptH0:
        return "H0 accepted" + after + ": B (" + b_ + ") is not stronger than A (" + a_ + ") by " +
               judging::format_elo(sprt_->elo1) + " Elo (at most " + judging::format_elo(sprt_->elo0) + ")";
      case judging::SprtState::kContinue:
        break;
    }
    return "no verdict" + after;
  }
  // One group has no spread to weigh its score against.
  const std::optional<judging::EloEstimate> estimate = groups() >= 2 ? elo() : std::nullopt;
  // A side is named stronger only when the whole interval lies on one side of zero, for example
  // low +3 and high +41; an interval that spans zero gives no verdict.
  if (estimate && estimate->elo_low > 0) return "B (" + b_ + ") is stronger than A (" + a_ + ")" + after + " (95 %)";
  if (estimate && estimate->elo_high < 0) return "A (" + a_ + ") is stronger than B (" + b_ + ")" + after + " (95 %)";
  return "no verdict" + after;
}

}  // namespace arena::app
