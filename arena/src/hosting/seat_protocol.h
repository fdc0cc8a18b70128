// The messages between the arena and a library seat's child process. A
// message is one frame of 32-bit words in the machine's own byte order (both
// ends come from the same build): its kind, its payload's word count, then
// the payload. The load travels on the pipes; a call is the arena's kInit or
// kTurn and the child's kCallDone through the shared channel, one exchange:
// the child plays the call on its own copy of the game and journals the
// actions that changed it, which the arena then plays on the real game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/pipe_end.h"

namespace arena::protocol {

enum class Kind : std::int32_t {
  kLoad = 1,    // arena: output cap (u64), library file, private copy, channel (texts),
                // memory limit (u64 bytes, 0: none), sandbox (word, 0: off), then
                // whether to reseed the generator after init_ia (word 0/1) and the seed (word)
  kLoaded,      // child: the library is loaded and has every exported name;
                // the sandbox layers in force (word, seat::SandboxLayer bits)
  kLoadFailed,  // child: why not (text)
  kInit,        // arena: player, turn state; the child calls init_ptr_fonctions and init_ia
  kTurn,        // arena: player, turn state; the child calls tour
  kCallDone,    // child: the call's return value, then the journal (the arena times the call itself)
  kQuit,        // arena: unload and end
  kForfeit,     // child, on its pipe, at any time during a call: it gives up, and why (text)
};

// The journal of a call, kCallDone's payload after the return value: the
// count of entries, then per entry the action's slot and its arguments, 0
// past its arity (x, y).
// Only actions that changed the game are journaled (a move that walked, a
// bomb dropped); each answered 1. The child writes each entry, then the
// count, as the library acts, so the journal of a child that dies in a call
// holds what it did before.
inline constexpr std::size_t kJournalAt = 1;  // payload word of the count
inline constexpr std::size_t kJournalEntryWords = 3;

// Payloads past this many words are refused (a snapshot of the largest
// board is far smaller).
inline constexpr std::size_t kMaxPayloadWords = 1 << 22;

class Message {
 public:
  Message() : frame_(2, 0) {}

  // Starts a new message of this kind, reusing the buffer.
  void start(Kind kind);
  void put(std::int32_t word) { frame_.push_back(word); }
  void put_u64(std::uint64_t value);
  void put_text(std::string_view text);
  std::vector<std::int32_t>& words() { return frame_; }

  Kind kind() const { return static_cast<Kind>(frame_[0]); }
  std::span<const std::int32_t> payload() const { return std::span<const std::int32_t>(frame_).subspan(2); }

  // One write of the whole frame; false when the other process is gone.
  bool send(platform::PipeEnd& pipe);
  // False at the end of the pipe or for a frame past kMaxPayloadWords.
  bool receive(platform::PipeEnd& pipe);

 private:
  std::vector<std::int32_t> frame_;
};

// Paths travel as UTF-8 text.
std::string path_text(const std::filesystem::path& path);
std::filesystem::path text_path(const std::string& text);

// Reads a payload's fields in order; every read fails past the end.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::int32_t> words) : words_(words) {}
  bool word(std::int32_t& out);
  bool u64(std::uint64_t& out);
  bool text(std::string& out);
  std::span<const std::int32_t> rest() const { return words_.subspan(at_); }

 private:
  std::span<const std::int32_t> words_;
  std::size_t at_ = 0;
};

}  // namespace arena::protocol
