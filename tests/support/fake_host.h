// A recording game host for tests: a table of IA_SERVICE_TABLE_SIZE service
// entries whose answers a test scripts, and a log of every call the player
// makes through it, in order, with its arguments.
//
// The entries are plain functions (a host table holds no context), so each
// FakeHost claims one of a few fixed instance numbers and its table's
// entries dispatch to that instance. Two hosts may exist at once, which is
// enough to check that the player switches tables.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ia/host_api.h"

namespace ia_test {

struct HostCall {
  std::string service;
  std::vector<std::int32_t> args;
  std::int32_t answer = 0;  // set once answered (on_call runs before)
  // "distance(1,0)", "deplacements_restants()".
  std::string text() const;
};

// The answers of one service: first the queued values, then `then` forever.
class AnswerSequence {
 public:
  // Implicit, so that a fixed answer is written as a plain number.
  AnswerSequence(std::int32_t always = 0) : then_(always) {}
  AnswerSequence(std::initializer_list<std::int32_t> first, std::int32_t then) : queued_(first), then_(then) {}
  std::int32_t next();

 private:
  std::deque<std::int32_t> queued_;
  std::int32_t then_;
};

struct FakePlayer {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t power = 6;   // puissance_joueur
  std::int32_t info_a = 1;  // info_joueur_a
  std::int32_t info_b = 1;  // info_joueur_b
};

struct FakeBomb {
  std::int32_t delay = 0;  // delai_bombe
  AnswerSequence power;    // puissance_bombe, asked again at every ray step
};

using Cell = std::pair<std::int32_t, std::int32_t>;  // (x, y)

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The table to hand to init_ptr_fonctions. A test may null an entry.
  ia_service* table() { return table_.data(); }

  // --- Scripted answers -------------------------------------------------
  std::int32_t largeur_carte = 0;
  std::int32_t hauteur_carte = 0;
  std::int32_t nombre_joueurs = 0;
  std::int32_t nombre_tours = 0;
  std::int32_t mon_id = 0;
  std::int32_t nombre_joueurs_lice = 0;
  std::int32_t tour_courant = 0;
  AnswerSequence deplacements_restants;
  AnswerSequence peut_poser_bombe;
  std::int32_t poser_bombe_result = 0;
  std::int32_t aller_xy_result = 0;
  // When set, aller_xy puts the own player (players[mon_id]) on the cell,
  // so position_x/position_y report the move.
  bool aller_xy_moves_player = false;

  // contenu_case: the code of a listed cell, else default_code.
  std::int32_t default_code = CASE_VIDE;
  std::map<Cell, std::int32_t> codes;
  // delai_bombe / puissance_bombe of a listed cell, else 0.
  std::map<Cell, FakeBomb> bombs;
  // position_x/y, puissance_joueur, info_joueur_a/b by index; 0 outside.
  std::vector<FakePlayer> players;
  // distance(x, y); by default |dx| + |dy| from the own player.
  std::function<std::int32_t(std::int32_t, std::int32_t)> distance;
  // Runs at every call, once it is logged and before it is answered: lets
  // a test see what the player had done by then (its trace, its mirror).
  std::function<void(const HostCall&)> on_call;

  // Board set-up shortcuts.
  void set_code(std::int32_t x, std::int32_t y, std::int32_t code) { codes[{x, y}] = code; }
  // A bomb cell: code CASE_BOMBE unless told otherwise.
  void place_bomb(std::int32_t x, std::int32_t y, std::int32_t delay, AnswerSequence power,
                  std::int32_t code = CASE_BOMBE);
  // Sizes init_ia will read, with `count` default players.
  void set_game(std::int32_t hauteur, std::int32_t largeur, std::int32_t count, std::int32_t own_id);

  // --- The record ---------------------------------------------------------
  const std::vector<HostCall>& calls() const { return calls_; }
  std::vector<std::string> call_log() const;  // calls as text
  int count(const std::string& service) const;
  void clear_calls() { calls_.clear(); }
  // Calls of slots that the player must never use (logged as "unused_slot_N").
  int faults() const { return faults_; }

  // Dispatch target of the table's entries.
  std::int32_t serve(int slot, const std::vector<std::int32_t>& args);

 private:
  std::int32_t answer(int slot, const std::vector<std::int32_t>& args);
  std::int32_t manhattan_from_own(std::int32_t x, std::int32_t y) const;
  FakePlayer* player(std::int32_t index);

  int instance_;
  std::vector<ia_service> table_;
  std::vector<HostCall> calls_;
  int faults_ = 0;
};

// The name under which the log shows a slot.
std::string service_name(int slot);

}  // namespace ia_test
