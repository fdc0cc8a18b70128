// The match on a terminal: the board redrawn on the alternate screen each
// round, with the players, a legend and the keys (space pause, n or → one
// round, + and - speed, q stop). The human seats draw their turns here too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/match/human_seat.h"
#include "commands/match/stop_request.h"
#include "commands/terminal/terminal.h"
#include "rules/match.h"

namespace arena::app {

struct ViewState {
  bool paused = false;
  int delay_ms = 80;
  bool keys = true;                // keys are read (standard input is a terminal)
  std::string last_line;           // what the last round did
  std::string end_line;            // once the match is over
  std::optional<HumanTurn> human;  // during a human's turn
};

// The cell as drawn: three characters wide. "P2 " player 2, "P2*" player 2 on
// a bomb, "P2+" with other players, "(3)" a bomb with 3 rounds left, "x2 "
// where player 2 died, "###" wall, "[ ]" block, "+b " "+p " "+m " bonuses,
// "~~~" fire.
std::string cell_text(const Game& game, int cell);

// The whole screen: at most size.rows lines, none wider than size.columns.
// The first line is always the round; a board that does not fit is not drawn
// but said so.
std::vector<std::string> render_frame(const Match& match, const ViewState& state, terminal::Size size, bool colour);

class LiveView final : public MatchObserver, public HumanDisplay {
 public:
  LiveView(terminal::Screen& screen, StopRequest& stop, int delay_ms, bool colour);

  void on_start(const Match& match) override;
  void on_round(const Match& match) override;
  void on_end(const Match& match, const Standings& standings) override;
  void show_turn(const HumanTurn& turn) override;
  void turn_over() override;

 private:
  void draw();
  // Waits the delay between rounds, or while paused, reading the keys.
  void wait(bool until_any_key);
  void change_speed(int direction);

  terminal::Screen& screen_;
  StopRequest& stop_;
  bool colour_;
  const Match* match_ = nullptr;
  ViewState state_;
  bool step_ = false;
  terminal::Size drawn_size_;
};

}  // namespace arena::app
