// The entry points a session runs, and what the host saw during the one
// that is running: which slots it may call, how many calls, moves, drops
// and bombs, whether the host threw, and the answers the checks compare
// with the library's globals afterwards.
#pragma once

#include <cstdint>

#include "hostile_input.h"

namespace ia_fuzz {

const char* operation_name(Operation op);

// The slots that an entry point may call, one bit per slot.
std::uint64_t allowed_slots(Operation op);

constexpr std::uint64_t slot_bit(int slot) { return std::uint64_t{1} << slot; }

// The answers that one init_ia received (0 for an entry that was null).
struct InitAnswers {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t players = 0;
  std::int32_t turns = 0;
  std::int32_t id = 0;
};

struct OperationRecord {
  const char* name = "no entry point";
  std::uint64_t allowed = 0;
  int calls = 0;
  int moves = 0;
  int drops = 0;
  int bombs = 0;
  bool threw = false;
  InitAnswers init;
  bool lice_answered = false;
  bool turn_answered = false;
  std::int32_t lice = 0;
  std::int32_t turn = 0;

  // A fresh record for `op`.
  void start(Operation op);
  bool allows(int slot) const { return (allowed & slot_bit(slot)) != 0; }
  // A call reached the host (before it answers or throws).
  void note_call(int slot);
  // The answer the library got.
  void note_answer(int slot, std::int32_t answer);
};

}  // namespace ia_fuzz
