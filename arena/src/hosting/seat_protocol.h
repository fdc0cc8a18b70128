// The messages between the arena and a library seat's child process. A
// message is one frame of 32-bit words in the machine's own byte order (both
// ends come from the same build): its kind, its payload's word count, then
// the payload. A turn is the arena's kTurn, then per action the child's
// kAction and the arena's kActionResult, then the child's kCallDone.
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
  kLoad = 1,      // arena: output cap (u64), library file, private copy (texts),
                  // memory limit (u64 bytes, 0: none), sandbox (word, 0: off), then
                  // whether to reseed the generator after init_ia (word 0/1) and the seed (word)
  kLoaded,        // child: the library is loaded and has every exported name;
                  // the sandbox layers in force (word, seat::SandboxLayer bits)
  kLoadFailed,    // child: why not (text)
  kInit,          // arena: snapshot; the child calls init_ptr_fonctions and init_ia
  kTurn,          // arena: snapshot; the child calls tour
  kAction,        // child: the action's slot, then its arguments, 0 past its arity (x, y)
  kActionResult,  // arena: the action's answer, then a fresh snapshot
  kCallDone,      // child: the call's return value (the arena times the call itself)
  kQuit,          // arena: unload and end
  kForfeit,       // child, at any time during a call: it gives up, and why (text)
};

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
