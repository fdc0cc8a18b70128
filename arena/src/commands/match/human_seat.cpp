/*
 * Lets a person play a turn from the keyboard through a PlayerPort. play_turn loops: it shows the
 * position, moves and bombs left and the last message, waits for a key, and passes each key to
 * act. The loop ends when act returns false, when a stop is requested, or when the time limit runs
 * out. act turns arrows or h/j/k/l into a one-cell move and b into a bomb drop, and writes the
 * outcome into a message that the next display shows. refusal reads the target cell to explain a
 * refused move.
 */
#include "commands/match/human_seat.h"

#include <algorithm>

namespace arena::app {
namespace {

using terminal::Key;

std::string cell_text(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Why the port refused a one-cell move there.
std::string refusal(const PlayerPort& port, int x, int y) {
  const std::string cell = cell_text(x, y);
  // Checked first: with no moves left every move is refused, whatever the cell holds.
  if (port.deplacements_restants() <= 0) return "no moves left this turn (Enter ends it)";
  switch (port.contenu_case(x, y)) {
    case CASE_MUR:
      return "cannot go to " + cell + ": a wall";
    case CASE_BLOC:
      return "cannot go to " + cell + ": a block";
    case CASE_BOMBE:
    case CASE_BOMBE_JOUEUR:
      return "cannot go to " + cell + ": a bomb";
    default:
      return "cannot go to " + cell;
  }
}

}  // namespace

HumanSeat::HumanSeat(terminal::KeySource& keys, HumanDisplay& display, StopRequest& stop,
                     std::optional<std::chrono::milliseconds> time_limit)
    : keys_(keys), display_(display), stop_(stop), time_limit_(time_limit) {}

void HumanSeat::play_turn(PlayerPort& port) {
  using Clock = std::chrono::steady_clock;
  // Without a limit the deadline is the latest possible time, so the turn waits on keys one second
  // at a time for as long as it takes.
  const Clock::time_point deadline = time_limit_ ? Clock::now() + *time_limit_ : Clock::time_point::max();
  std::string message;
  while (!stop_.requested) {
    HumanTurn turn;
    turn.player = port.player();
    turn.x = port.position_x(port.player());
    turn.y = port.position_y(port.player());
    turn.moves_left = port.deplacements_restants();
    turn.bombs_left = port.info_joueur_b(port.player());
    turn.message = message;
    // Wake once a second to count the time left down.
    auto wait = std::chrono::milliseconds(1000);
    if (time_limit_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      // Rounds up: 1500 ms left shows 2 seconds, and 1 ms left shows 1.
      turn.seconds_left = static_cast<int>((left.count() + 999) / 1000);
      // The key wait shrinks to the time left, so the loop wakes just as the deadline passes and
      // the check above ends the turn.
      wait = std::min(wait, left);
    }
    display_.show_turn(turn);
    const std::optional<Key> key = keys_.next_key(wait);
    // A wait that ends without a key only redraws. When act returns false, the turn ends.
    if (key && !act(port, *key, message)) break;
  }
  display_.turn_over();
}

bool HumanSeat::act(PlayerPort& port, const Key& key, std::string& message) {
  int dx = 0;
  int dy = 0;
  switch (key.kind) {
    // Up and Down change x while Left and Right change y, so x counts rows here; k/j and h/l use
    // the same axes.
    case Key::Kind::kUp:
      dx = -1;
      break;
    case Key::Kind::kDown:
      dx = 1;
      break;
    case Key::Kind::kLeft:
      dy = -1;
      break;
    case Key::Kind::kRight:
      dy = 1;
      break;
    case Key::Kind::kEnter:
      return false;
    // Sets both flags, while q below sets only requested.
    case Key::Kind::kInterrupt:
      stop_.requested = true;
      stop_.interrupted = true;
      return false;
    case Key::Kind::kEscape:
      return true;
    case Key::Kind::kChar:
      switch (key.ch) {
        case 'k':
          dx = -1;
          break;
        case 'j':
          dx = 1;
          break;
        case 'h':
          dy = -1;
          break;
        case 'l':
          dy = 1;
          break;
        case 'b': {
          const int x = port.position_x(port.player());
          const int y = port.position_y(port.player());
          // A return of 1 means the bomb was dropped. Otherwise the message picks a reason from
          // the bombs left, and when bombs remain it blames a bomb already on the cell.
          if (port.poser_bombe() == 1) {
            message = "bomb dropped at " + cell_text(x, y);
          } else if (port.info_joueur_b(port.player()) <= 0) {
            message = "no bomb left (one comes back when one of yours goes off)";
          } else {
            message = "a bomb already lies at " + cell_text(x, y);
          }
          return true;
        }
        case 'q':
          stop_.requested = true;
          return false;
        default:
          message = "keys: arrows or h j k l move, b drops a bomb, Enter ends the turn, q quits";
          return true;
      }
      break;
  }
  const int x = port.position_x(port.player()) + dx;
  const int y = port.position_y(port.player()) + dy;
  // The target is the current cell plus the offset; aller_xy returning 1 means the player moved
  // there.
  message = port.aller_xy(x, y) == 1 ? "moved to " + cell_text(x, y) : refusal(port, x, y);
  return true;
}

}  // namespace arena::app
