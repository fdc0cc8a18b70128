#include "hosting/seat_protocol.h"

#include <algorithm>
#include <cstring>

namespace arena::protocol {
namespace {
constexpr std::size_t kWordBytes = sizeof(std::int32_t);
constexpr std::size_t kFirstReadWords = std::size_t{16} * 1024;
std::size_t words_for(std::size_t bytes) { return (bytes + kWordBytes - 1) / kWordBytes; }
}  // namespace

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path text_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

void Message::start(Kind kind) {
  frame_.resize(2);
  frame_[0] = static_cast<std::int32_t>(kind);
  frame_[1] = 0;
}

void Message::put_u64(std::uint64_t value) {
  put(static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu)));
  put(static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32)));
}

void Message::put_text(std::string_view text) {
  put(static_cast<std::int32_t>(text.size()));
  const std::size_t at = frame_.size();
  frame_.resize(at + words_for(text.size()), 0);
  if (!text.empty()) std::memcpy(frame_.data() + at, text.data(), text.size());
}

bool Message::send(platform::PipeEnd& pipe) {
  frame_[1] = static_cast<std::int32_t>(frame_.size() - 2);
  return pipe.write_all(frame_.data(), frame_.size() * kWordBytes);
}

// The first read asks for as much as the buffer holds, so a whole frame
// usually comes in one read (each read is a system call, and under wine a
// round trip to its server). It can take nothing of a next frame: the two
// processes take turns, one message at a time, so the pipe never holds more
// than one; more is a broken protocol.
bool Message::receive(platform::PipeEnd& pipe) {
  frame_.resize(std::max(frame_.capacity(), kFirstReadWords));
  auto* bytes = reinterpret_cast<char*>(frame_.data());
  std::size_t got = 0;
  while (got < 2 * kWordBytes) {
    const std::size_t more = pipe.read_some(bytes + got, frame_.size() * kWordBytes - got);
    if (more == 0) return false;
    got += more;
  }
  const auto count = static_cast<std::uint32_t>(frame_[1]);
  if (count > kMaxPayloadWords) return false;
  const std::size_t whole = (2 + std::size_t{count}) * kWordBytes;
  if (got > whole) return false;
  frame_.resize(2 + count);
  bytes = reinterpret_cast<char*>(frame_.data());
  return got == whole || pipe.read_exact(bytes + got, whole - got);
}

bool PayloadReader::word(std::int32_t& out) {
  if (at_ >= words_.size()) return false;
  out = words_[at_++];
  return true;
}

bool PayloadReader::u64(std::uint64_t& out) {
  std::int32_t low = 0;
  std::int32_t high = 0;
  if (!word(low) || !word(high)) return false;
  out = static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
  return true;
}

bool PayloadReader::text(std::string& out) {
  std::int32_t size = 0;
  if (!word(size) || size < 0) return false;
  const auto bytes = static_cast<std::size_t>(size);
  if (words_for(bytes) > words_.size() - at_) return false;
  out.assign(reinterpret_cast<const char*>(words_.data() + at_), bytes);
  at_ += words_for(bytes);
  return true;
}

}  // namespace arena::protocol
