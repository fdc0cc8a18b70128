// The answers an input scripts (the header of hostile_input.h): each used
// slot's answers, the generator's values, and which call throws. Decoding
// reads the input in the format's order; what is left is the operations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostile_input.h"
#include "ia/host_api.h"

namespace ia_fuzz {

class AnswerScript {
 public:
  // Reads the random, throw and slots parts from the front of `input`.
  explicit AnswerScript(InputReader& input);

  // The scripted answer of a call: by call order, or by argument for a
  // keyed slot (cells keyed x + y * key_stride). 0 when nothing is scripted.
  std::int32_t answer(int slot, std::int32_t a, std::int32_t b, std::int32_t key_stride);

  // Whether the slot's entry is null in the second table.
  bool missing_from_second(int slot) const { return slots_[static_cast<std::size_t>(slot)].missing_from_second; }

  // The generator's next value: the scripted ones, cycled, or else a fixed
  // linear congruential sequence.
  int next_random();

  // Whether the service call of this rank (1 = the session's first) throws,
  // and how.
  bool throws_at(std::uint32_t call) const { return throw_at_ != 0 && call == throw_at_; }
  ThrowKind throw_kind() const { return throw_kind_; }

 private:
  struct SlotAnswers {
    std::vector<std::int32_t> answers;
    bool keyed = false;
    bool missing_from_second = false;
    std::size_t next = 0;
  };

  std::array<SlotAnswers, IA_SERVICE_TABLE_SIZE> slots_{};
  std::vector<std::int32_t> random_values_;
  std::size_t random_next_ = 0;
  std::uint32_t lcg_state_ = 12345;
  ThrowKind throw_kind_ = ThrowKind::kNone;
  std::uint32_t throw_at_ = 0;
};

}  // namespace ia_fuzz
