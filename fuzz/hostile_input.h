// The byte format that drives the hostile host: what every service answers,
// what the generator draws, which call throws, and in which order the
// entry points run. The fuzz target decodes it; the seed generator writes
// it. Bytes past the end read as 0, so every byte string is a valid input.
//
//   random      count byte (low 5 bits), then that many value tokens: the
//               generator's values, cycled (masked non-negative, like
//               rand()). No value: a fixed linear congruential sequence.
//   throw       kind byte (ThrowKind, modulo 3), then a 16-bit little-endian
//               call number: the service call of that rank (1 = the first
//               of the session) throws instead of answering.
//   slots       for each used slot, in kUsedSlots order (the header's): a
//               header byte (low 6 bits: answer count; kMissingFromSecond:
//               the entry is null in the second table; kKeyed: answers are
//               picked by argument instead of by call order), then the
//               value tokens of its answers. No answer: the slot answers 0.
//   operations  every remaining byte is one Operation (modulo the count),
//               at most kMaxOperations of them.
//
// A value token is one byte t: below kFirstExtremeToken it stands for
// t - kSmallValueBias (-64 to 127: sizes, indexes, codes, moves); up to
// kFirstRawToken it names an entry of kExtremeValues; from kFirstRawToken
// on, four little-endian bytes follow with the value itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/service_catalog.h"
#include "ia/host_api.h"

namespace ia_fuzz {

// The used slots in the order of the header's list, which is the order of
// their scripts in an input.
inline constexpr const auto& kUsedSlots = ia::services::kUsedSlots;

// Number of int arguments that the entry of a slot takes.
constexpr int slot_arity(int slot) { return ia::services::arity(slot); }

enum class Operation : std::uint8_t {
  kBindFirstTable,   // init_ptr_fonctions(first table)
  kBindSecondTable,  // init_ptr_fonctions(second table, with its null entries)
  kBindNull,         // init_ptr_fonctions(nullptr)
  kInitIa,
  kTour,
  kParseMap,
  kDrawMap,
  kFuite,
  kBonus,
  kSimulBombe,
  kCount
};

enum class ThrowKind : std::uint8_t { kNone, kStdException, kPlainInt };

inline constexpr std::uint8_t kAnswerCountMask = 0x3F;
inline constexpr std::uint8_t kMissingFromSecond = 0x40;
inline constexpr std::uint8_t kKeyed = 0x80;
inline constexpr std::size_t kMaxAnswers = kAnswerCountMask;
inline constexpr std::size_t kMaxRandomValues = 0x1F;
inline constexpr std::size_t kMaxOperations = 32;

inline constexpr std::uint8_t kSmallValueBias = 0x40;
inline constexpr std::uint8_t kFirstExtremeToken = 0xC0;
inline constexpr std::uint8_t kFirstRawToken = 0xE0;

inline constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The edges a host can push: the 32-bit extremes, the library's caps on
// cells (2^24) and players (2^16) and their neighbours, sizes whose product
// passes the caps, and widths whose dump lines pass the dump's buffer.
inline constexpr std::array<std::int32_t, kFirstRawToken - kFirstExtremeToken> kExtremeValues = {
    kMin32,  kMin32 + 1,    -(1 << 30), -(1 << 24), -65537, -65536,     -100000, -1000,
    -256,    5461,          128,        255,        256,    8192,       2731,    4095,
    4096,    4097,          65535,      65536,      65537,  100000,     1 << 20, (1 << 24) - 1,
    1 << 24, (1 << 24) + 1, 1 << 30,    kMax32 - 1, kMax32, kMin32 + 2, -2,      kMax32 - 2,
};

// Reads the format from the front; past the end every read gives 0.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool at_end() const { return pos_ >= size_; }

  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  std::int32_t value() {
    const std::uint8_t token = byte();
    if (token < kFirstExtremeToken) return static_cast<std::int32_t>(token) - kSmallValueBias;
    if (token < kFirstRawToken) return kExtremeValues[token - kFirstExtremeToken];
    std::uint32_t raw = 0;
    for (int shift = 0; shift < 32; shift += 8) raw |= std::uint32_t{byte()} << shift;
    return static_cast<std::int32_t>(raw);
  }

  std::uint16_t u16() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (std::uint16_t{byte()} << 8));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Writes the format; the seed generator and the regression tests use it.
class InputWriter {
 public:
  void byte(std::uint8_t b) { bytes_.push_back(b); }

  // The shortest token for v.
  void value(std::int32_t v) {
    if (v >= -kSmallValueBias && v < kFirstExtremeToken - kSmallValueBias) {
      byte(static_cast<std::uint8_t>(v + kSmallValueBias));
      return;
    }
    for (std::size_t i = 0; i < kExtremeValues.size(); ++i) {
      if (kExtremeValues[i] == v) {
        byte(static_cast<std::uint8_t>(kFirstExtremeToken + i));
        return;
      }
    }
    byte(kFirstRawToken);
    const auto raw = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(raw >> shift));
  }

  void u16(std::uint16_t v) {
    byte(static_cast<std::uint8_t>(v & 0xFF));
    byte(static_cast<std::uint8_t>(v >> 8));
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace ia_fuzz
