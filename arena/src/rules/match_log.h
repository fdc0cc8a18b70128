// The match log: JSON lines, one record per line, for replay viewers. The
// record format is described in arena/README.md.
#pragma once

#include <ostream>

#include "rules/match.h"

namespace arena {

class JsonLinesLog final : public MatchObserver {
 public:
  explicit JsonLinesLog(std::ostream& out) : out_(out) {}
  void on_start(const Match& match) override;
  void on_round(const Match& match) override;
  void on_end(const Match& match, const Standings& standings) override;

 private:
  std::ostream& out_;
};

}  // namespace arena
