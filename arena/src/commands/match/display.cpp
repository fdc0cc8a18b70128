/*
 * Writes one text line per played round to standard output, flushing after each line so a reader
 * on a pipe sees every round as it is played. round_line builds the line from the game's state and
 * from this round's events. RoundLines::on_round, called as the match's observer, prints that line
 * and then sleeps for the configured delay.
 */
#include "commands/match/display.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace arena::app {
namespace {

void put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void pause(int ms) {
  // A delay of zero or less means no pause.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::string round_line(const Match& match) {
  const Game& g = match.game();
  std::string line = "round " + std::to_string(g.round()) + ": alive";
  for (int p = 0; p < g.player_count(); ++p) {
    if (g.player(p).alive) line += " P" + std::to_string(p);
  }
  line += "; bombs " + std::to_string(g.bombs().size());
  int drops = 0;
  int blocks = 0;
  int bonuses = 0;
  std::string deaths;
  // Drops, destroyed blocks and taken bonuses are only counted. Deaths and forfeits are listed one
  // by one in event order, after the counts: "round 3: alive P0 P2; bombs 1; dropped 1; P1 killed
  // by P0".
  for (const Event& e : g.events()) {
    switch (e.kind) {
      case EventKind::kDrop:
        ++drops;
        break;
      case EventKind::kBlockDestroyed:
        ++blocks;
        break;
      case EventKind::kBonusTaken:
        ++bonuses;
        break;
      case EventKind::kDeath:
        // An event whose other player is the victim itself means the bomb was its own.
        deaths += "; P" + std::to_string(e.player) +
                  (e.other == e.player ? " killed by its own bomb" : " killed by P" + std::to_string(e.other));
        break;
      case EventKind::kForfeit:
        deaths += "; P" + std::to_string(e.player) + " forfeited";
        break;
      default:
        break;
    }
  }
  if (drops > 0) line += "; dropped " + std::to_string(drops);
  if (blocks > 0) line += "; blocks destroyed " + std::to_string(blocks);
  if (bonuses > 0) line += "; bonuses taken " + std::to_string(bonuses);
  return line + deaths;
}

void RoundLines::on_round(const Match& match) {
  put(round_line(match) + "\n");
  pause(delay_ms_);
}

}  // namespace arena::app
