// Writes the fuzzer's seed corpus: one file per scenario below, in the byte
// format of hostile_input.h. Together they reach every routine and both
// outcomes of every test that the moves, the refresh and the dump make, so
// that mutation starts from inputs that already go everywhere.
//
//   ia_fuzz_seed_generator DIR     (writes DIR/<nn>-<name>; DIR is created)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "hostile_input.h"

namespace ia_fuzz {
namespace {

using Values = std::vector<std::int32_t>;
using Op = Operation;

struct Cell {
  std::int32_t x;
  std::int32_t y;
  std::int32_t code;
};

class Scenario {
 public:
  explicit Scenario(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The generator's values, cycled; none: the session's own sequence.
  Scenario& random(Values values) {
    random_ = std::move(values);
    return *this;
  }

  // The service call of this rank (1 = the session's first) throws.
  Scenario& throw_at(ThrowKind kind, std::uint16_t call) {
    throw_kind_ = kind;
    throw_at_ = call;
    return *this;
  }

  // Answers in call order, cycled.
  Scenario& answers(int slot, Values values) {
    slots_[slot].values = std::move(values);
    slots_[slot].keyed = false;
    return *this;
  }

  // Answers by argument: a player's index, or a cell's x + y * HAUTEUR.
  Scenario& keyed(int slot, Values values) {
    slots_[slot].values = std::move(values);
    slots_[slot].keyed = true;
    return *this;
  }

  Scenario& missing_from_second(int slot) {
    slots_[slot].missing = true;
    return *this;
  }

  Scenario& missing_from_second_all() {
    for (int slot : kUsedSlots) missing_from_second(slot);
    return *this;
  }

  // The five answers of init_ia.
  Scenario& game(std::int32_t hauteur, std::int32_t largeur, std::int32_t players, std::int32_t id) {
    answers(IA_SLOT_HAUTEUR_CARTE, {hauteur});
    answers(IA_SLOT_LARGEUR_CARTE, {largeur});
    answers(IA_SLOT_NOMBRE_JOUEURS, {players});
    answers(IA_SLOT_MON_ID, {id});
    answers(IA_SLOT_NOMBRE_TOURS, {100});
    return *this;
  }

  // Content codes by cell on a hauteur x largeur board: `fill` everywhere
  // but the listed cells.
  Scenario& board(std::int32_t hauteur, std::int32_t largeur, std::int32_t fill, const std::vector<Cell>& cells) {
    Values codes(static_cast<std::size_t>(hauteur) * static_cast<std::size_t>(largeur), fill);
    for (const Cell& c : cells) {
      const std::int32_t cell = c.x + c.y * hauteur;
      codes[static_cast<std::size_t>(cell)] = c.code;
    }
    return keyed(IA_SLOT_CONTENU_CASE, codes);
  }

  // Distances by cell: |dx| + |dy| from (px, py).
  Scenario& manhattan(std::int32_t hauteur, std::int32_t largeur, std::int32_t px, std::int32_t py) {
    Values d;
    for (std::int32_t y = 0; y < largeur; ++y) {
      for (std::int32_t x = 0; x < hauteur; ++x) d.push_back(std::abs(x - px) + std::abs(y - py));
    }
    return keyed(IA_SLOT_DISTANCE, d);
  }

  // Players' positions by index.
  Scenario& positions(Values xs, Values ys) {
    keyed(IA_SLOT_POSITION_X, std::move(xs));
    return keyed(IA_SLOT_POSITION_Y, std::move(ys));
  }

  Scenario& ops(std::vector<Op> ops) {
    ops_ = std::move(ops);
    return *this;
  }

  // The usual start: bind the first table and build the world.
  Scenario& play(std::vector<Op> after_init) {
    ops_ = {Op::kBindFirstTable, Op::kInitIa};
    ops_.insert(ops_.end(), after_init.begin(), after_init.end());
    return *this;
  }

  std::vector<std::uint8_t> encode() const {
    InputWriter w;
    w.byte(static_cast<std::uint8_t>(random_.size()));
    for (std::int32_t v : random_) w.value(v);
    w.byte(static_cast<std::uint8_t>(throw_kind_));
    w.u16(throw_at_);
    for (int slot : kUsedSlots) {
      const auto it = slots_.find(slot);
      const SlotAnswers none;
      const SlotAnswers& s = it == slots_.end() ? none : it->second;
      std::uint8_t header = static_cast<std::uint8_t>(s.values.size());
      if (s.keyed) header |= kKeyed;
      if (s.missing) header |= kMissingFromSecond;
      w.byte(header);
      for (std::int32_t v : s.values) w.value(v);
    }
    for (Op op : ops_) w.byte(static_cast<std::uint8_t>(op));
    return w.bytes();
  }

  // Inputs the format cannot carry would silently turn into others.
  bool fits() const {
    if (random_.size() > kMaxRandomValues || ops_.size() > kMaxOperations) return false;
    for (const auto& [slot, s] : slots_) {
      if (s.values.size() > kMaxAnswers) return false;
    }
    return true;
  }

 private:
  struct SlotAnswers {
    Values values;
    bool keyed = false;
    bool missing = false;
  };

  std::string name_;
  Values random_;
  ThrowKind throw_kind_ = ThrowKind::kNone;
  std::uint16_t throw_at_ = 0;
  std::map<int, SlotAnswers> slots_;
  std::vector<Op> ops_;
};

constexpr std::int32_t kMin = kMin32;
constexpr std::int32_t kMax = kMax32;

// Every entry point, in the order of a turn and then the exported routines.
const std::vector<Op> kEveryEntryPoint = {Op::kTour,  Op::kParseMap, Op::kDrawMap,
                                          Op::kFuite, Op::kBonus,    Op::kSimulBombe};

// A 7 x 9 board (HAUTEUR 7, LARGEUR 9) holding every kind of code, the own
// player (0) on a bomb in the middle, a second player in a corner.
Scenario every_code_board(std::string name) {
  Scenario s(std::move(name));
  s.game(7, 9, 2, 0)
      .board(7, 9, CASE_VIDE,
             {{3, 4, CASE_BOMBE},
              {3, 3, CASE_MUR},
              {2, 4, CASE_FEU},
              {4, 4, CASE_BLOC},
              {3, 6, CASE_BONUS_BOMBE},
              {5, 4, CASE_BONUS_PUISSANCE},
              {1, 1, CASE_BONUS_DEPLACEMENT},
              {0, 4, 103},
              {6, 4, 107},
              {3, 0, CASE_BOMBE_JOUEUR},
              {6, 8, 111},
              {0, 0, 1},
              {5, 5, 0},
              {1, 6, -7},
              {2, 2, 50},
              {4, 7, CASE_BOMBE},
              {2, 6, CASE_BONUS_BOMBE},
              {4, 2, CASE_BONUS_PUISSANCE}})
      .manhattan(7, 9, 3, 4)
      .positions({3, 6}, {4, 8})
      .answers(IA_SLOT_DELAI_BOMBE, {2, 4, 1})
      .answers(IA_SLOT_PUISSANCE_BOMBE, {7})
      .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3})
      .answers(IA_SLOT_PEUT_POSER_BOMBE, {1})
      .keyed(IA_SLOT_PUISSANCE_JOUEUR, {7, 4})
      .keyed(IA_SLOT_INFO_JOUEUR_A, {1, 1})
      .keyed(IA_SLOT_INFO_JOUEUR_B, {2, 0})
      .answers(IA_SLOT_ALLER_XY, {1, 0})
      .answers(IA_SLOT_POSER_BOMBE, {1, 0})
      .answers(IA_SLOT_NOMBRE_JOUEURS_LICE, {2})
      .answers(IA_SLOT_TOUR_COURANT, {1, 2, 3});
  return s;
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all;
  const auto add = [&](Scenario s) { all.push_back(std::move(s)); };

  // Order of the calls.
  {
    Scenario s = every_code_board("calls-before-any-table-or-world");
    std::vector<Op> ops = kEveryEntryPoint;
    ops.push_back(Op::kInitIa);  // no table: nothing to ask
    ops.push_back(Op::kBindFirstTable);
    ops.insert(ops.end(), kEveryEntryPoint.begin(), kEveryEntryPoint.end());  // table, no world
    ops.push_back(Op::kInitIa);
    ops.push_back(Op::kTour);
    add(s.ops(ops));
  }
  add(every_code_board("null-table-after-a-world")
          .play({Op::kTour, Op::kBindNull, Op::kTour, Op::kParseMap, Op::kDrawMap, Op::kFuite, Op::kBonus,
                 Op::kSimulBombe, Op::kInitIa, Op::kBindFirstTable, Op::kTour}));
  add(every_code_board("second-table-without-entries")
          .missing_from_second_all()
          .play({Op::kTour, Op::kBindSecondTable, Op::kTour, Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe,
                 Op::kDrawMap, Op::kInitIa, Op::kTour, Op::kBindFirstTable, Op::kInitIa, Op::kTour}));
  {
    // The second table lacks the moves and the distances: nothing is
    // reachable, and the escape and the bonus still order their move.
    Scenario s = every_code_board("second-table-without-moves-or-distances");
    s.missing_from_second(IA_SLOT_DISTANCE).missing_from_second(IA_SLOT_ALLER_XY);
    add(s.play(
        {Op::kBindSecondTable, Op::kTour, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kBindFirstTable, Op::kTour}));
  }
  {
    Scenario s = every_code_board("second-table-without-the-gate-and-moves");
    s.missing_from_second(IA_SLOT_PEUT_POSER_BOMBE).missing_from_second(IA_SLOT_DEPLACEMENTS_RESTANTS);
    add(s.play({Op::kBindSecondTable, Op::kTour, Op::kSimulBombe, Op::kFuite, Op::kBonus}));
  }
  {
    // Each init_ia takes new sizes; the second table says nothing at all.
    Scenario s("second-init-new-sizes");
    s.answers(IA_SLOT_HAUTEUR_CARTE, {5, 3, 1, 0})
        .answers(IA_SLOT_LARGEUR_CARTE, {4, 6, 1, 5})
        .answers(IA_SLOT_NOMBRE_JOUEURS, {2, 1, 3, 1})
        .answers(IA_SLOT_MON_ID, {1, 0, 2, 0})
        .answers(IA_SLOT_NOMBRE_TOURS, {10, 20})
        .keyed(IA_SLOT_POSITION_X, {0, 1, 0})
        .keyed(IA_SLOT_POSITION_Y, {0, 2, 0})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2})
        .answers(IA_SLOT_CONTENU_CASE, {CASE_VIDE, CASE_BOMBE, CASE_VIDE, CASE_BONUS_BOMBE})
        .answers(IA_SLOT_DELAI_BOMBE, {3})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {5})
        .answers(IA_SLOT_DISTANCE, {1, 1, 2})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1});
    add(s.play({Op::kTour, Op::kInitIa, Op::kTour, Op::kBindFirstTable, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour,
                Op::kDrawMap, Op::kInitIa, Op::kTour}));
  }

  // Whole turns on a board holding every code.
  add(every_code_board("turns-on-every-code")
          .play({Op::kTour, Op::kTour, Op::kTour, Op::kTour, Op::kTour, Op::kTour, Op::kTour, Op::kTour}));
  add(every_code_board("routines-one-by-one")
          .play({Op::kParseMap, Op::kDrawMap, Op::kFuite, Op::kParseMap, Op::kSimulBombe, Op::kDrawMap, Op::kFuite,
                 Op::kBonus, Op::kBonus, Op::kSimulBombe, Op::kFuite}));
  {
    // Many players: codes up to 107 are player codes and let blasts pass.
    Scenario s = every_code_board("many-players-codes-pass");
    s.game(7, 9, 200, 150).keyed(IA_SLOT_POSITION_X, {3}).keyed(IA_SLOT_POSITION_Y, {4});
    add(s.play({Op::kTour, Op::kTour, Op::kParseMap, Op::kSimulBombe}));
  }

  // The escape move and the bonus pickup, test by test.
  {
    // No move left: both return 0 at the first query.
    Scenario s = every_code_board("no-move-left");
    s.answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {0});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kTour}));
  }
  {
    // The second query says 0: an empty window, no draw.
    Scenario s = every_code_board("second-query-no-move");
    s.answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2, 0});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kFuite, Op::kBonus}));
  }
  {
    // Own cell safe: the escape returns 2; the bonus still draws.
    Scenario s("own-cell-safe-bonus-in-reach");
    s.game(5, 5, 1, 0)
        .board(5, 5, CASE_VIDE,
               {{1, 2, CASE_BONUS_BOMBE},
                {3, 2, CASE_BONUS_PUISSANCE},
                {2, 1, CASE_BONUS_DEPLACEMENT},
                {2, 3, 103},
                {0, 0, 107}})
        .manhattan(5, 5, 2, 2)
        .positions({2}, {2})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {0});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kTour, Op::kTour}));
  }
  {
    // Every draw falls off the board: the move names the own cell.
    Scenario s = every_code_board("every-draw-off-the-board");
    s.random({0}).positions({0, 6}, {0, 8}).board(7, 9, CASE_BOMBE, {});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kTour}));
  }
  {
    // Distances: 0 and negative fail the first test, equal to the moves
    // fails the second, a second answer different from the first.
    Scenario s = every_code_board("distances-at-every-edge");
    s.answers(IA_SLOT_DISTANCE, {0, -1, 3, 3, 1, 1, 2, 5, 1, 2, kMin, kMax, 2, 1})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3, 3, 3, 2, 3});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kParseMap, Op::kSimulBombe, Op::kFuite, Op::kBonus,
                Op::kTour, Op::kTour}));
  }
  {
    // Negative and extreme counts of moves: no zero exit, no acceptance
    // for a negative count; the widest windows.
    Scenario s = every_code_board("moves-negative-and-extreme");
    s.answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {-2, -2, kMin, kMin, kMax, kMax, 1, 1, -1, 4, kMin + 1, 7});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kBonus, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kTour, Op::kTour,
                Op::kTour, Op::kTour}));
  }
  {
    // Danger levels that tie, rise and fall between draws; negative levels.
    Scenario s("danger-levels-compete");
    s.game(5, 5, 1, 0)
        .board(5, 5, CASE_VIDE, {{2, 2, CASE_BOMBE}, {0, 2, 111}, {2, 0, CASE_BOMBE}, {4, 4, 112}})
        .manhattan(5, 5, 2, 2)
        .positions({2}, {2})
        .answers(IA_SLOT_DELAI_BOMBE, {1, 7, 4, 5})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {4, 6, 2, 8, 1})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {4})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1, 0});
    add(s.play({Op::kTour, Op::kTour, Op::kTour, Op::kTour, Op::kParseMap, Op::kFuite, Op::kBonus}));
  }

  {
    // A reachable, safe cell holding a bomb on a player is refused
    // like a wall, by the escape and by the planner.
    Scenario s("bomb-on-a-player-is-no-refuge");
    s.game(3, 3, 2, 0)
        .board(3, 3, CASE_MUR,
               {{1, 1, CASE_BOMBE},
                {0, 1, CASE_BOMBE_JOUEUR},
                {1, 0, CASE_BOMBE_JOUEUR},
                {2, 1, CASE_BOMBE_JOUEUR},
                {1, 2, CASE_BOMBE_JOUEUR}})
        .manhattan(3, 3, 1, 1)
        .positions({1, 0}, {1, 1})
        .answers(IA_SLOT_DELAI_BOMBE, {2, 5, 5, 5, 5})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {0})
        .keyed(IA_SLOT_PUISSANCE_JOUEUR, {0, 6})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1});
    add(s.play({Op::kParseMap, Op::kFuite, Op::kSimulBombe, Op::kTour, Op::kTour}));
  }

  // The own record unusable.
  {
    Scenario s = every_code_board("id-out-of-range");
    s.answers(IA_SLOT_MON_ID, {2, -1, kMin, kMax, 1});
    add(s.play({Op::kTour, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour,
                Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour}));
  }
  {
    Scenario s = every_code_board("own-position-off-the-board");
    s.keyed(IA_SLOT_POSITION_X, {-1, 0, 7, 3, 3, 3, kMin, kMax})
        .keyed(IA_SLOT_POSITION_Y, {4, 4, 4, -1, 9, kMax, 4, kMin})
        .game(7, 9, 8, 0)
        .answers(IA_SLOT_MON_ID, {0, 2, 3, 4, 5, 6, 7});
    add(s.play({Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa,
                Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour, Op::kParseMap, Op::kFuite, Op::kBonus,
                Op::kSimulBombe}));
  }
  {
    // The move leaves the player off the board: the next moves stop.
    Scenario s = every_code_board("moved-off-the-board");
    s.answers(IA_SLOT_POSITION_X, {3, 6, -4, 3, 6, 99}).answers(IA_SLOT_POSITION_Y, {4, 8, 4, 4, 8, 4});
    add(s.play({Op::kTour, Op::kTour, Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe}));
  }

  // The attack planner.
  {
    // Powers around the half-lengths; the player at every edge.
    Scenario s("attack-rays-at-the-edges");
    s.game(4, 3, 2, 1)
        .board(4, 3, CASE_VIDE, {{1, 1, CASE_MUR}, {3, 2, 1}, {0, 2, 2}})
        .answers(IA_SLOT_POSITION_X, {0, 0, 3, 3, 0, 3, 1, 2})
        .answers(IA_SLOT_POSITION_Y, {0, 0, 2, 2, 2, 0, 1, 2})
        .answers(IA_SLOT_PUISSANCE_JOUEUR, {7, 7, 0, 1, 6, 3, kMin, kMax, -3, 9})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2})
        .answers(IA_SLOT_DISTANCE, {1})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1});
    std::vector<Op> ops;
    for (int i = 0; i < 10; ++i) {
      ops.push_back(Op::kParseMap);
      ops.push_back(Op::kSimulBombe);
    }
    add(s.play(ops));
  }
  {
    // The own cell is an obstacle: every ray ends at once.
    Scenario s("attack-from-an-obstacle");
    s.game(5, 5, 1, 0)
        .board(5, 5, CASE_VIDE, {{2, 2, CASE_BONUS_PUISSANCE}, {0, 0, CASE_MUR}, {4, 4, CASE_BLOC}, {0, 4, CASE_BOMBE}})
        .manhattan(5, 5, 2, 2)
        .positions({2}, {2})
        .keyed(IA_SLOT_PUISSANCE_JOUEUR, {6})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1})
        .answers(IA_SLOT_POSER_BOMBE, {kMin})
        .answers(IA_SLOT_ALLER_XY, {kMax});
    add(s.play({Op::kParseMap, Op::kSimulBombe, Op::kFuite, Op::kBonus, Op::kTour, Op::kTour}));
  }
  {
    // No refuge: every cell danger, wall or out of reach.
    Scenario s("attack-without-a-refuge");
    s.game(3, 3, 1, 0)
        .board(3, 3, CASE_MUR, {{1, 1, CASE_VIDE}, {0, 0, 0}, {2, 2, CASE_BOMBE_JOUEUR}, {0, 2, CASE_BOMBE}})
        .manhattan(3, 3, 1, 1)
        .positions({1}, {1})
        .keyed(IA_SLOT_PUISSANCE_JOUEUR, {4})
        .answers(IA_SLOT_DELAI_BOMBE, {3})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {2})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1});
    add(s.play({Op::kParseMap, Op::kSimulBombe, Op::kFuite, Op::kTour, Op::kTour}));
  }

  // Blasts: every power, every obstacle, codes past both ends.
  {
    Scenario s("blast-powers-and-delays");
    s.game(6, 6, 3, 0)
        .board(6, 6, CASE_VIDE,
               {{0, 0, CASE_BOMBE},
                {5, 5, kMax},
                {2, 3, 200},
                {0, 5, 111},
                {5, 0, CASE_BOMBE},
                {3, 3, CASE_BOMBE},
                {1, 3, CASE_BLOC},
                {3, 1, 2},
                {3, 4, 3},
                {4, 3, -1},
                {2, 2, CASE_FEU}})
        .positions({1, 4, 2}, {1, 4, 5})
        .answers(IA_SLOT_DELAI_BOMBE, {2, 5, 7, kMin, kMax, -100, 0})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {6, 6, 6, 0, 1, 2, 3, 4, 5, 7, 8, kMax, kMin, -3, 100, 6, 2})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2})
        .answers(IA_SLOT_DISTANCE, {1, 1, 3})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {0, 1});
    add(s.play({Op::kParseMap, Op::kDrawMap, Op::kParseMap, Op::kDrawMap, Op::kTour, Op::kTour, Op::kTour, Op::kTour,
                Op::kTour, Op::kTour}));
  }
  {
    // Codes that change between refreshes: the forward rays test the
    // previous ones.
    Scenario s("codes-change-between-refreshes");
    s.game(5, 5, 1, 0)
        .answers(IA_SLOT_CONTENU_CASE, {CASE_VIDE, CASE_BLOC, CASE_BOMBE, CASE_VIDE, CASE_MUR, CASE_BONUS_BOMBE, 0})
        .answers(IA_SLOT_DELAI_BOMBE, {1, 3})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {6})
        .positions({2}, {2})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {3})
        .answers(IA_SLOT_DISTANCE, {1, 1, 2, 2})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1});
    add(s.play({Op::kParseMap, Op::kParseMap, Op::kDrawMap, Op::kTour, Op::kTour, Op::kTour}));
  }

  // Sizes.
  {
    // Past the caps, then sane again; zero and negative extents.
    Scenario s("sizes-past-the-caps-then-sane");
    s.answers(IA_SLOT_HAUTEUR_CARTE, {100000, 4097, 1, (1 << 24) + 1, kMax, 0, 2, 2, 3, -5, 4, kMin})
        .answers(IA_SLOT_LARGEUR_CARTE, {100000, 4096, (1 << 24) + 1, 1, kMax, kMax, 2, 2, 3, 3, -5, kMax})
        .answers(IA_SLOT_NOMBRE_JOUEURS, {1, 1, 1, 1, 1, 1, 65537, kMax, 1, 1, 1, 1})
        .answers(IA_SLOT_MON_ID, {0})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {2})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1})
        .answers(IA_SLOT_CONTENU_CASE, {CASE_BOMBE, CASE_VIDE})
        .answers(IA_SLOT_DISTANCE, {1});
    std::vector<Op> ops{Op::kBindFirstTable};
    for (int i = 0; i < 12; ++i) {
      ops.push_back(Op::kInitIa);
      ops.push_back(i % 3 == 0 ? Op::kTour : i % 3 == 1 ? Op::kDrawMap : Op::kSimulBombe);
    }
    ops.push_back(Op::kTour);
    add(s.ops(ops));
  }
  {
    // Boards along one axis, the widest one longer than the dump's line
    // buffer, and one cell; no players, negative player counts.
    Scenario s("long-thin-boards");
    s.answers(IA_SLOT_HAUTEUR_CARTE, {1, 2731, 1, 1, 4096, 1, 1, 1, 2})
        .answers(IA_SLOT_LARGEUR_CARTE, {2731, 1, 2730, 1, 1, 4096, 5461, 8192, 4096})
        .answers(IA_SLOT_NOMBRE_JOUEURS, {1, 1, 0, -3, 1, 2, 1, 1, 1})
        .answers(IA_SLOT_MON_ID, {0})
        .answers(IA_SLOT_CONTENU_CASE,
                 {CASE_VIDE, CASE_BOMBE, CASE_BONUS_BOMBE, CASE_MUR, CASE_VIDE, CASE_VIDE, 0, 103})
        .answers(IA_SLOT_DELAI_BOMBE, {-20, 30})
        .answers(IA_SLOT_PUISSANCE_BOMBE, {kMax})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {5})
        .answers(IA_SLOT_DISTANCE, {1, 2})
        .answers(IA_SLOT_PEUT_POSER_BOMBE, {1})
        .keyed(IA_SLOT_PUISSANCE_JOUEUR, {12});
    std::vector<Op> ops{Op::kBindFirstTable};
    for (int i = 0; i < 9; ++i) {
      ops.push_back(Op::kInitIa);
      ops.push_back(Op::kTour);
      ops.push_back(Op::kDrawMap);
    }
    add(s.ops(ops));
  }
  {
    // A board within the caps that the host trims, and the cap's edge.
    Scenario s("boards-at-the-cap");
    s.answers(IA_SLOT_HAUTEUR_CARTE, {4096, 1 << 24, 65536, 1})
        .answers(IA_SLOT_LARGEUR_CARTE, {4096, 1, 65536, 1 << 24})
        .answers(IA_SLOT_NOMBRE_JOUEURS, {65536, 2, 3, 4})
        .answers(IA_SLOT_MON_ID, {65535, 1, 2, 3})
        .keyed(IA_SLOT_POSITION_X, {0})
        .keyed(IA_SLOT_POSITION_Y, {0})
        .answers(IA_SLOT_DEPLACEMENTS_RESTANTS, {1});
    add(s.play({Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour, Op::kInitIa, Op::kTour}));
  }

  // The host throws: in init_ia, at the start of a turn, in the refresh,
  // in the moves, in the planner; both kinds.
  const std::uint16_t throw_points[] = {1, 3, 6, 7, 8, 40, 70, 95, 140, 200};
  for (std::size_t i = 0; i < std::size(throw_points); ++i) {
    Scenario s = every_code_board("host-throws-at-call-" + std::to_string(throw_points[i]));
    s.throw_at(i % 2 == 0 ? ThrowKind::kStdException : ThrowKind::kPlainInt, throw_points[i]);
    add(s.play({Op::kTour, Op::kTour, Op::kParseMap, Op::kFuite, Op::kBonus, Op::kSimulBombe, Op::kInitIa, Op::kTour}));
  }

  // Generator values at their ends.
  {
    Scenario s = every_code_board("generator-extremes");
    s.random({kMax, 0, kMax - 1, 1, 2731, 4095, 65536, 3, 5});
    add(s.play({Op::kTour, Op::kTour, Op::kTour}));
  }
  return all;
}

}  // namespace
}  // namespace ia_fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const ia_fuzz::Scenario& s : ia_fuzz::scenarios()) {
    if (!s.fits()) {
      std::fprintf(stderr, "scenario %s does not fit the input format\n", s.name().c_str());
      return 1;
    }
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++n);
    std::ofstream out(dir / (prefix + s.name()), std::ios::binary);
    const std::vector<std::uint8_t> bytes = s.encode();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", s.name().c_str());
      return 1;
    }
  }
  std::printf("%d seeds in %s\n", n, dir.c_str());
  return 0;
}
