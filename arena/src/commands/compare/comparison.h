// `arena compare`'s judgement: B's score against A, group by group (the
// matches of one board seed in every rotation of the seats), in group
// order whatever order the matches ended in; the Elo difference over the
// groups, and the SPRT when asked for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/tournament/match_record.h"
#include "judging/elo.h"
#include "judging/sprt.h"

namespace arena::app {

class Comparison {
 public:
  // `rotations`: matches per group. Without SPRT parameters the run plays
  // its matches and the verdict comes from the 95 % error bar.
  Comparison(std::string a, std::string b, int rotations, std::optional<judging::SprtParameters> sprt);

  // One match's record, in any order. Returns true once the SPRT has
  // decided (no later group changes the verdict).
  bool add(const MatchRecord& record);

  bool decided() const { return state_ != judging::SprtState::kContinue; }
  std::int64_t groups() const { return moments_.count(); }
  // Matches of the groups counted so far.
  std::int64_t matches() const { return moments_.count() * rotations_; }
  judging::PairCounts counts() const { return counts_; }  // B's games against A
  std::optional<judging::EloEstimate> elo() const { return judging::estimate_from_moments(moments_); }
  std::optional<judging::SprtResult> sprt() const;

  // "games 120  Elo +12.3 +/- 40.1  LLR 0.52 (-2.94, 2.94)"
  std::string progress_line() const;
  // "H1 accepted: ...", "H0 accepted: ...", "B is stronger ...",
  // "no verdict after N matches".
  std::string verdict() const;

 private:
  void take_group(const std::vector<MatchRecord>& group);

  std::string a_;
  std::string b_;
  int rotations_;
  std::optional<judging::SprtParameters> sprt_;
  std::map<int, std::vector<MatchRecord>> pending_;  // groups not yet whole, or not yet next
  int next_group_ = 0;
  judging::ScoreMoments moments_;
  judging::PairCounts counts_;
  judging::SprtState state_ = judging::SprtState::kContinue;
};

}  // namespace arena::app
