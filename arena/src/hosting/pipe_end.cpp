/*
 * Holds the parts of PipeEnd that do not depend on the platform: exact reads, the poll wait taken
 * from the deadline, and reading an inherited end from its number.
 */
#include "hosting/pipe_end.h"

#include <charconv>
#include <limits>

namespace arena::platform {

bool PipeEnd::read_exact(void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const std::size_t got = read_some(at, size);
    // 0 means end, error or timeout; bytes already read are dropped and the caller gets false.
    if (got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

int PipeEnd::wait_ms() const {
  if (!deadline_) return -1;
  // Rounding up matters: 0.3 ms left gives 1 ms, not 0, which poll would treat as already expired.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
  if (left <= 0) return 0;
  return left > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(left);
}

std::optional<PipeEnd> PipeEnd::from_text(const std::string& text) {
  std::uintmax_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit Native: "12x", "" and "-1" are refused.
  if (error != std::errc() || end != text.data() + text.size() ||
      value > static_cast<std::uintmax_t>(std::numeric_limits<Native>::max())) {
    return std::nullopt;
  }
  return PipeEnd(static_cast<Native>(value));
}

}  // namespace arena::platform
