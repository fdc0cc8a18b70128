/*
 * Decodes the front of an input into the host's scripted answers, then serves them for the rest of
 * the session. The constructor consumes the random, throw and slot parts in that order, which
 * leaves the reader at the operations. After that, answer and next_random only read this state and
 * advance their own cyclic cursors.
 */
#include "answer_script.h"

namespace ia_fuzz {

AnswerScript::AnswerScript(InputReader& input) {
  // The count is 0 to 31. Masking each value with kMax32 clears the sign bit, so -1 becomes
  // kMax32.
  const std::size_t random_count = input.byte() & kMaxRandomValues;
  for (std::size_t i = 0; i < random_count; ++i) {
    random_values_.push_back(input.value() & kMax32);
  }
  throw_kind_ = static_cast<ThrowKind>(input.byte() % 3);
  throw_at_ = input.u16();
  // A throw_at_ of 0 never matches in throws_at. The call number's two bytes are still read for
  // kNone, which keeps every later part at the same position.
  if (throw_kind_ == ThrowKind::kNone) throw_at_ = 0;
  for (int slot : kUsedSlots) {
    SlotAnswers& script = slots_[static_cast<std::size_t>(slot)];
    const std::uint8_t header = input.byte();
    script.keyed = (header & kKeyed) != 0;
    script.missing_from_second = (header & kMissingFromSecond) != 0;
    const std::size_t count = header & kAnswerCountMask;
    for (std::size_t i = 0; i < count; ++i) script.answers.push_back(input.value());
  }
}

int AnswerScript::next_random() {
  if (random_values_.empty()) {
    lcg_state_ = lcg_state_ * 1103515245u + 12345u;
    return static_cast<int>((lcg_state_ >> 1) & 0x7FFFFFFFu);
  }
  const std::int32_t v = random_values_[random_next_];
  random_next_ = (random_next_ + 1) % random_values_.size();
  return v;
}

std::int32_t AnswerScript::answer(int slot, std::int32_t a, std::int32_t b, std::int32_t key_stride) {
  SlotAnswers& script = slots_[static_cast<std::size_t>(slot)];
  if (script.answers.empty()) return 0;
  const auto n = static_cast<std::int64_t>(script.answers.size());
  std::int64_t index = 0;
  if (script.keyed && slot_arity(slot) == 2) {
    // Computed in 64 bits so that a + b * key_stride cannot overflow. With a = 3, b = 2, stride 10
    // and 5 answers, the index is 23 % 5 = 3.
    index = (std::int64_t{a} + std::int64_t{b} * key_stride) % n;
  } else if (script.keyed && slot_arity(slot) == 1) {
    index = std::int64_t{a} % n;
  } else {
    index = static_cast<std::int64_t>(script.next);
    script.next = (script.next + 1) % script.answers.size();
  }
  // C++ remainders keep the dividend's sign, so a = -7 with 5 answers gives -2, which is shifted
  // to 3.
  if (index < 0) index += n;
  return script.answers[static_cast<std::size_t>(index)];
}

}  // namespace ia_fuzz
