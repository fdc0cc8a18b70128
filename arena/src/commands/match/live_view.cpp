/*
 * Builds each frame of the live view as a list of screen lines and drives the pacing between
 * rounds. render_frame runs the helpers in screen order (header, board, human turn, players,
 * legend, last round, keys) and cuts the result to the terminal's rows, while Line clips every
 * piece to its columns. LiveView keeps a ViewState shared by drawing and key handling: the match
 * callbacks set its text, draw, then call wait, which reads keys until the delay runs out. The
 * pause, step and speed keys change that state between rounds, and a pressed step key makes
 * on_round pause again after one round.
 */
#include "commands/match/live_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <vector>

#include "commands/match/display.h"
#include "rules/printable.h"

namespace arena::app {
namespace {

using terminal::Key;

// Speeds that + and - move between, in milliseconds and in ascending order, as change_speed's
// lower_bound requires.
constexpr std::array<int, 10> kDelays = {0, 10, 20, 40, 80, 160, 320, 640, 1280, 2560};

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kWallStyle = "\x1b[90m";
constexpr const char* kBlockStyle = "\x1b[33m";
constexpr const char* kBonusStyle = "\x1b[1;36m";
constexpr const char* kFireStyle = "\x1b[91m";
constexpr const char* kBombStyle = "\x1b[1;97;41m";
constexpr const char* kDeadStyle = "\x1b[2;37m";
constexpr const char* kBoldStyle = "\x1b[1m";
// Indexed by seat number, so the entry count has to cover kMaxPlayers.
constexpr std::array<const char*, kMaxPlayers> kSeatStyles = {"\x1b[1;94m", "\x1b[1;95m", "\x1b[1;92m", "\x1b[1;93m"};
constexpr std::array<const char*, kMaxPlayers> kSeatOnBombStyles = {"\x1b[1;94;41m", "\x1b[1;95;41m", "\x1b[1;92;41m",
                                                                    "\x1b[1;93;41m"};

// One screen line, clipped at the terminal's width, colour codes aside.
class Line {
 public:
  Line(int max_columns, bool colour) : max_(max_columns), colour_(colour) {}

  // Counts columns as UTF-8 code points, so continuation bytes (top two bits 10) are copied but
  // never counted. For example, with 2 columns of room, "→ab" keeps → (3 bytes, 1 column) and a,
  // then stops at b. The style and its reset wrap only the kept text, so colour codes never count
  // toward the width.
  Line& add(std::string_view text, const char* style = nullptr) {
    const int room = max_ - width_;
    // A full line or an empty piece adds nothing, not even its colour codes.
    if (room <= 0 || text.empty()) return *this;
    std::size_t end = 0;
    int taken = 0;
    while (end < text.size()) {
      // Stops only at the start of a code point, so a multi-byte character is never split.
      const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
      if (starts && taken == room) break;
      if (starts) ++taken;
      ++end;
    }
    if (colour_ && style != nullptr) out_ += style;
    out_.append(text.substr(0, end));
    if (colour_ && style != nullptr) out_ += kReset;
    width_ += taken;
    return *this;
  }
  std::string take() { return std::move(out_); }

 private:
  int max_;
  bool colour_;
  int width_ = 0;
  std::string out_;
};

// Same precedence as cell_text (a living player, then a bomb, a dead player, fire and terrain), so
// each colour matches the text drawn in that cell.
const char* style_of(const Game& g, int cell) {
  const int occupant = g.occupant(cell);
  if (occupant >= 0) {
    return g.bomb_at(cell) != nullptr ? kSeatOnBombStyles[static_cast<std::size_t>(occupant)]
                                      : kSeatStyles[static_cast<std::size_t>(occupant)];
  }
  if (g.bomb_at(cell) != nullptr) return kBombStyle;
  for (int p = 0; p < g.player_count(); ++p) {
    if (!g.player(p).alive && g.player(p).cell == cell) return kDeadStyle;
  }
  if (g.fire(cell)) return kFireStyle;
  switch (g.terrain(cell)) {
    case Terrain::kWall:
      return kWallStyle;
    case Terrain::kBlock:
      return kBlockStyle;
    case Terrain::kEmpty:
      return nullptr;
    // Every terrain other than wall, block and empty is a bonus.
    default:
      return kBonusStyle;
  }
}

std::string seat_name(int p) { return "P" + std::to_string(p); }

std::string at_cell(const Game& g, int cell) {
  return "(" + std::to_string(g.x_of(cell)) + ", " + std::to_string(g.y_of(cell)) + ")";
}

std::string pad(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The "(x<p> on the board)" note names the marker that cell_text draws where that player died.
std::string player_state(const Match& match, int p) {
  const Game& g = match.game();
  const PlayerState& s = g.player(p);
  if (s.alive) {
    return "alive at " + at_cell(g, s.cell) + "  power " + std::to_string(s.power) + "  bombs " +
           std::to_string(s.bombs_left) + "/" + std::to_string(s.bomb_capacity) + "  moves " +
           std::to_string(s.moves_per_turn);
  }
  std::string how;
  if (s.death_cause == DeathCause::kForfeit) {
    how = "forfeited";
    if (match.seat(p).forfeit_reason()) how += ": " + *match.seat(p).forfeit_reason();
  } else if (s.killer == p) {
    how = "killed by its own bomb";
  } else {
    how = "killed by " + seat_name(s.killer);
  }
  return "dead in round " + std::to_string(s.death_round) + " at " + at_cell(g, s.cell) + " (x" + std::to_string(p) +
         " on the board): " + how;
}

}  // namespace

std::string cell_text(const Game& g, int cell) {
  const int occupant = g.occupant(cell);
  if (occupant >= 0) {
    std::string text = seat_name(occupant);
    int here = 0;
    for (int p = 0; p < g.player_count(); ++p) here += g.player(p).alive && g.player(p).cell == cell ? 1 : 0;
    // A bomb takes the suffix before a crowd: two players on a bomb show "*", not "+".
    return text + (g.bomb_at(cell) != nullptr ? "*" : here > 1 ? "+" : " ");
  }
  // Capping the fuse at 9 keeps the text at three characters, e.g. a fuse of 12 shows "(9)".
  if (const Bomb* bomb = g.bomb_at(cell)) return "(" + std::to_string(std::min(bomb->fuse, 9)) + ")";
  for (int p = 0; p < g.player_count(); ++p) {
    if (!g.player(p).alive && g.player(p).cell == cell) return "x" + std::to_string(p) + " ";
  }
  if (g.fire(cell)) return "~~~";
  switch (g.terrain(cell)) {
    case Terrain::kWall:
      return "###";
    case Terrain::kBlock:
      return "[ ]";
    case Terrain::kBonusBomb:
      return "+b ";
    case Terrain::kBonusPower:
      return "+p ";
    case Terrain::kBonusMove:
      return "+m ";
    case Terrain::kEmpty:
      break;
  }
  return "   ";
}

namespace {

// The width and colouring every line of a frame shares.
struct Frame {
  int columns;
  bool colour;
  Line line() const { return Line(columns, colour); }
};

// The state parts are exclusive, in this order: the end line, then a human's turn, then the pause,
// then the normal speed line.
std::string header_line(const Game& g, const ViewState& state, const Frame& frame) {
  Line header = frame.line();
  header.add("Round " + std::to_string(g.round()) + " of " + std::to_string(g.round_limit()), kBoldStyle);
  if (!state.end_line.empty()) {
    header.add("   " + state.end_line);
  } else if (state.human) {
    header.add("   " + seat_name(state.human->player) + " to play (human)");
  } else if (state.paused) {
    header.add("   PAUSED", kBoldStyle);
  } else {
    header.add("   playing, " + std::to_string(state.delay_ms) + " ms between rounds");
  }
  return header.take();
}

// Board: x down the left side, y across the top, three columns a cell.
void append_board(std::vector<std::string>& lines, const Game& g, terminal::Size size, const Frame& frame) {
  // A 3-column row label plus 3 columns a cell; e.g. a width of 15 needs 48 columns.
  const int board_columns = 3 + 3 * g.width();
  const int board_rows = 1 + g.height();
  // Rows needed: the board's rows plus the ruler plus the header line, e.g. a height of 13 needs
  // 15 rows.
  if (frame.columns < board_columns || size.rows < 1 + board_rows) {
    // Short lines, so a narrow terminal still shows most of it.
    lines.push_back(frame.line().add("Board too large for this terminal:", kBoldStyle).take());
    lines.push_back(frame.line()
                        .add("needs " + std::to_string(board_columns) + " x " + std::to_string(1 + board_rows) +
                             ", has " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                             " (columns x rows).")
                        .take());
    lines.push_back(frame.line().add("Enlarge the window or use --height/--width.").take());
    return;
  }
  Line ruler = frame.line();
  ruler.add("   ");
  for (int y = 0; y < g.width(); ++y) ruler.add(pad(std::to_string(y), 3));
  lines.push_back(ruler.take());
  for (int x = 0; x < g.height(); ++x) {
    Line row = frame.line();
    const std::string label = std::to_string(x);
    // Right-aligns labels of up to two digits in two columns; the min keeps the subtraction from
    // going below zero on longer labels.
    row.add(std::string(2 - std::min<std::size_t>(label.size(), 2), ' ') + label + " ");
    for (int y = 0; y < g.width(); ++y) {
      // x picks the row and y the column, matching the ruler above and the key help in
      // append_human_turn.
      const int cell = g.index(x, y);
      row.add(cell_text(g, cell), style_of(g, cell));
    }
    lines.push_back(row.take());
  }
}

void append_human_turn(std::vector<std::string>& lines, const HumanTurn& h, const Frame& frame) {
  Line turn = frame.line();
  turn.add(seat_name(h.player), kSeatStyles[static_cast<std::size_t>(h.player)]);
  turn.add(", your turn at (" + std::to_string(h.x) + ", " + std::to_string(h.y) +
               "): " + std::to_string(h.moves_left) + (h.moves_left == 1 ? " move" : " moves") + " left, " +
               std::to_string(h.bombs_left) + (h.bombs_left == 1 ? " bomb" : " bombs") + " left",
           kBoldStyle);
  if (h.seconds_left) turn.add(", " + std::to_string(*h.seconds_left) + " s left");
  lines.push_back(turn.take());
  lines.push_back(frame.line()
                      .add("arrows or h j k l: one cell (up/k: x-1, down/j: x+1, left/h: y-1, right/l: y+1)  "
                           "b: bomb  Enter: end the turn  q: quit")
                      .take());
  lines.push_back(frame.line().add(h.message).take());
}

void append_players(std::vector<std::string>& lines, const Match& match, const Frame& frame) {
  // Labels come from outside (library file names): escaped, so no control
  // character reaches the terminal.
  std::vector<std::string> labels;
  // Labels are padded to the longest one (at least 6) plus 2, so every player's state starts in
  // the same column.
  std::size_t label_width = 6;
  for (int p = 0; p < match.seat_count(); ++p) {
    labels.push_back(printable(match.seat(p).label()));
    label_width = std::max(label_width, labels.back().size());
  }
  for (int p = 0; p < match.seat_count(); ++p) {
    Line player = frame.line();
    player.add(seat_name(p), kSeatStyles[static_cast<std::size_t>(p)]);
    player.add(" " + pad(labels[static_cast<std::size_t>(p)], label_width + 2) + player_state(match, p),
               match.game().player(p).alive ? nullptr : kDeadStyle);
    lines.push_back(player.take());
  }
}

void append_legend(std::vector<std::string>& lines, const Frame& frame) {
  Line legend1 = frame.line();
  legend1.add("Legend: ");
  legend1.add("###", kWallStyle).add(" wall  ");
  legend1.add("[ ]", kBlockStyle).add(" block  ");
  legend1.add("+b +p +m", kBonusStyle).add(" bonus: bomb, power, move  ");
  legend1.add("~~~", kFireStyle).add(" fire");
  lines.push_back(legend1.take());
  Line legend2 = frame.line();
  legend2.add("        ");
  legend2.add("P1", kSeatStyles[1]).add(" player 1  ");
  legend2.add("P1*", kSeatOnBombStyles[1]).add(" on a bomb  ");
  legend2.add("P1+").add(" with others  ");
  legend2.add("(3)", kBombStyle).add(" bomb, 3 rounds left  ");
  legend2.add("x1", kDeadStyle).add(" where player 1 died");
  lines.push_back(legend2.take());
}

// Left blank during a human's turn, since append_human_turn shows that turn's keys. It is also
// blank at the end when no keys are read.
std::string keys_line(const ViewState& state, const Frame& frame) {
  Line keys = frame.line();
  if (!state.end_line.empty()) {
    keys.add(state.keys ? "Press a key to leave and see the standings." : "");
  } else if (!state.keys) {
    keys.add("Keys: none (standard input is not a terminal); Ctrl-C stops.");
  } else if (!state.human) {
    keys.add("Keys: space pause/resume  n or → one round  + faster  - slower  q stop");
  }
  return keys.take();
}

// What a key asks of the live view while the match plays.
enum class KeyAction { kNone, kStop, kTogglePause, kStep, kFaster, kSlower };

KeyAction action_of(const Key& key) {
  if (key.is('q') || key.is('Q')) return KeyAction::kStop;
  if (key.is(' ')) return KeyAction::kTogglePause;
  if (key.is('n') || key.is('N') || key.kind == Key::Kind::kRight) return KeyAction::kStep;
  if (key.is('+') || key.is('=')) return KeyAction::kFaster;
  if (key.is('-') || key.is('_')) return KeyAction::kSlower;
  return KeyAction::kNone;
}

}  // namespace

// Columns and rows are raised to at least 1 so Line always has room and the header survives. The
// keys line comes last, so it is the first to be cut on a short terminal.
std::vector<std::string> render_frame(const Match& match, const ViewState& state, terminal::Size size, bool colour) {
  const Frame frame{std::max(size.columns, 1), colour};
  std::vector<std::string> lines;
  lines.push_back(header_line(match.game(), state, frame));
  append_board(lines, match.game(), size, frame);
  if (state.human) append_human_turn(lines, *state.human, frame);
  append_players(lines, match, frame);
  append_legend(lines, frame);
  lines.push_back(frame.line().add(state.last_line).take());
  lines.push_back(keys_line(state, frame));

  if (lines.size() > static_cast<std::size_t>(std::max(size.rows, 1)))
    lines.resize(static_cast<std::size_t>(std::max(size.rows, 1)));
  return lines;
}

LiveView::LiveView(terminal::Screen& screen, StopRequest& stop, int delay_ms, bool colour)
    : screen_(screen), stop_(stop), colour_(colour) {
  state_.delay_ms = delay_ms;
  state_.keys = screen.has_keys();
}

// Does nothing before on_start supplies a match. The size drawn at is kept so wait can notice a
// resize and redraw.
void LiveView::draw() {
  if (match_ == nullptr) return;
  drawn_size_ = screen_.size();
  const std::vector<std::string> lines = render_frame(*match_, state_, drawn_size_, colour_);
  // Home, each line then clear its rest, then clear below: no flicker and
  // nothing written past the last line, so the screen never scrolls.
  std::string frame = "\x1b[H";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) frame += "\r\n";
    frame += lines[i];
    frame += "\x1b[K";
  }
  frame += "\x1b[J";
  screen_.draw(frame);
}

void LiveView::on_start(const Match& match) {
  match_ = &match;
  state_.last_line = "round 0: the board before the first round";
  draw();
  wait(false);
}

void LiveView::on_round(const Match& match) {
  match_ = &match;
  state_.last_line = round_line(match);
  // step_ is set by the step key in wait. Pausing here, once the round is drawn, makes each press
  // advance exactly one round.
  if (step_) {
    state_.paused = true;
    step_ = false;
  }
  draw();
  wait(false);
}

void LiveView::on_end(const Match& match, const Standings& standings) {
  match_ = &match;
  // After q or a signal there is no end screen, so the program can go straight to the standings or
  // to ending by the signal.
  if (stop_.requested) return;
  state_.paused = false;
  state_.end_line =
      standings.winner >= 0 ? "Match over: " + seat_name(standings.winner) + " wins" : "Match over: a draw";
  draw();
  // Without keys there is nothing to wait for, so the view returns at once.
  if (state_.keys) wait(true);
}

void LiveView::show_turn(const HumanTurn& turn) {
  state_.human = turn;
  draw();
}

// Clears the turn without redrawing, and the next draw leaves the turn lines out.
void LiveView::turn_over() { state_.human.reset(); }

// Moves to the neighbouring table step. At 80, faster gives 40 and slower gives 160. A --delay
// between steps, e.g. 100, lands on its upper neighbour 160 (lower_bound): faster then gives 80
// and slower keeps 160. Above 2560, slower changes nothing and faster gives 2560.
void LiveView::change_speed(int direction) {
  auto at = std::lower_bound(kDelays.begin(), kDelays.end(), state_.delay_ms);
  if (at == kDelays.end() && direction < 0) return;  // already slower than the slowest step
  std::ptrdiff_t i = at - kDelays.begin();
  if (direction > 0) {
    i = std::max<std::ptrdiff_t>(i - 1, 0);  // faster: a shorter pause
  } else if (at != kDelays.end() && *at == state_.delay_ms) {
    i = std::min<std::ptrdiff_t>(i + 1, static_cast<std::ptrdiff_t>(kDelays.size()) - 1);
  }
  state_.delay_ms = kDelays[static_cast<std::size_t>(std::min<std::ptrdiff_t>(i, kDelays.size() - 1))];
}

void LiveView::wait(bool until_any_key) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once per call; keys that don't toggle the pause don't extend it.
  auto deadline = Clock::now() + std::chrono::milliseconds(state_.delay_ms);
  while (!stop_.requested) {
    const bool waiting = until_any_key || state_.paused;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // While paused or waiting for any key, it polls every 500 ms so resizes and redraw requests
    // are still handled.
    const auto timeout = waiting ? std::chrono::milliseconds(500) : std::max(left, std::chrono::milliseconds(0));
    const std::optional<Key> key = screen_.next_key(timeout);
    if (screen_.take_redraw() || screen_.size() != drawn_size_) draw();
    if (!key) {
      if (!waiting && Clock::now() >= deadline) return;
      continue;
    }
    // An interrupt is checked before until_any_key, so Ctrl-C on the end screen still ends by the
    // signal.
    if (key->kind == Key::Kind::kInterrupt) {
      stop_.requested = true;
      stop_.interrupted = true;
      return;
    }
    if (until_any_key) return;
    switch (action_of(*key)) {
      case KeyAction::kStop:
        stop_.requested = true;
        return;
      case KeyAction::kTogglePause:
        state_.paused = !state_.paused;
        // Restarts the delay, so resuming gives the full pause before the next round.
        deadline = Clock::now() + std::chrono::milliseconds(state_.delay_ms);
        draw();
        break;
      case KeyAction::kStep:
        step_ = true;
        // Returns at once so the next round plays immediately; on_round pauses again after it.
        state_.paused = false;
        return;
      case KeyAction::kFaster:
        change_speed(1);
        draw();
        break;
      case KeyAction::kSlower:
        change_speed(-1);
        draw();
        break;
      case KeyAction::kNone:
        break;
    }
  }
}

}  // namespace arena::app
