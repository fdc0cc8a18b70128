#include "hosting/pipe_end.h"

#include <charconv>
#include <limits>

namespace arena::platform {

bool PipeEnd::read_exact(void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const std::size_t got = read_some(at, size);
    if (got == 0) return false;
    at += got;
    size -= got;
  }
  return true;
}

std::optional<PipeEnd> PipeEnd::from_text(const std::string& text) {
  std::uintmax_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() ||
      value > static_cast<std::uintmax_t>(std::numeric_limits<Native>::max())) {
    return std::nullopt;
  }
  return PipeEnd(static_cast<Native>(value));
}

}  // namespace arena::platform
