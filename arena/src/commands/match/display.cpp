#include "commands/match/display.h"
#include "rules/printable.h"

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
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string cell_glyph(const Game& g, int cell) {
  const int occupant = g.occupant(cell);
  const Bomb* bomb = g.bomb_at(cell);
  if (occupant >= 0) return bomb != nullptr ? std::to_string(occupant) + "@" : "P" + std::to_string(occupant);
  if (bomb != nullptr) return "@" + std::to_string(bomb->fuse % 10);
  if (g.fire(cell)) return "~~";
  switch (g.terrain(cell)) {
    case Terrain::kWall: return "##";
    case Terrain::kBlock: return "[]";
    case Terrain::kBonusBomb: return "+b";
    case Terrain::kBonusPower: return "+p";
    case Terrain::kBonusMove: return "+m";
    case Terrain::kEmpty: break;
  }
  return "  ";
}

}  // namespace

std::string render_board(const Game& g) {
  std::string out;
  for (int x = 0; x < g.height(); ++x) {
    for (int y = 0; y < g.width(); ++y) out += cell_glyph(g, g.index(x, y));
    out += '\n';
  }
  return out;
}

std::string round_line(const Match& match) {
  const Game& g = match.game();
  std::string line = "round " + std::to_string(g.round()) + ": alive";
  for (int p = 0; p < g.player_count(); ++p) {
    if (g.player(p).alive) line += " " + std::to_string(p);
  }
  line += "; bombs " + std::to_string(g.bombs().size());
  int drops = 0;
  int blocks = 0;
  int bonuses = 0;
  std::string deaths;
  for (const Event& e : g.events()) {
    switch (e.kind) {
      case EventKind::kDrop: ++drops; break;
      case EventKind::kBlockDestroyed: ++blocks; break;
      case EventKind::kBonusTaken: ++bonuses; break;
      case EventKind::kDeath:
        deaths += "; " + std::to_string(e.player) +
                  (e.other == e.player ? " killed itself" : " killed by " + std::to_string(e.other));
        break;
      case EventKind::kForfeit: deaths += "; " + std::to_string(e.player) + " forfeited"; break;
      default: break;
    }
  }
  if (drops > 0) line += "; dropped " + std::to_string(drops);
  if (blocks > 0) line += "; blocks destroyed " + std::to_string(blocks);
  if (bonuses > 0) line += "; bonuses taken " + std::to_string(bonuses);
  return line + deaths;
}

void LiveBoard::on_start(const Match& match) { draw(match, "round 0: the board"); }

void LiveBoard::on_round(const Match& match) {
  draw(match, round_line(match));
  pause(delay_ms_);
}

void LiveBoard::draw(const Match& match, const std::string& last_line) {
  const Game& g = match.game();
  std::string out = "\x1b[H\x1b[2J";
  out += "Round " + std::to_string(g.round()) + " of " + std::to_string(g.round_limit()) + "\n";
  out += render_board(g);
  for (int p = 0; p < g.player_count(); ++p) {
    const PlayerState& s = g.player(p);
    out += "P" + std::to_string(p) + " " + printable(match.seat(p).label()) + (s.alive ? "" : " (dead)") +
           "  power " + std::to_string(s.power) + "  bombs " + std::to_string(s.bombs_left) + "/" +
           std::to_string(s.bomb_capacity) + "  moves " + std::to_string(s.moves_per_turn) + "\n";
  }
  out += "## wall  [] block  @n bomb (n rounds left)  ~~ fire  +b +p +m bonuses  Pk player  k@ player on bomb\n";
  out += last_line + "\n";
  put(out);
}

void RoundLines::on_round(const Match& match) {
  put(round_line(match) + "\n");
  pause(delay_ms_);
}

}  // namespace arena::app
