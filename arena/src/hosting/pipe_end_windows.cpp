// PipeEnd on Windows: pipe HANDLEs, ReadFile and WriteFile.
#include "hosting/pipe_end.h"

#include <windows.h>

namespace arena::platform {

namespace {
// The handle's value was stored as an integer, so it is cast back.
HANDLE handle_of(PipeEnd::Native native) { return reinterpret_cast<HANDLE>(native); }
// ReadFile and WriteFile take a DWORD count.
constexpr std::size_t kMaxChunk = 1u << 30;
}  // namespace

std::size_t PipeEnd::read_some(void* data, std::size_t size) {
  DWORD got = 0;
  // Each read asks for at most kMaxChunk; read_exact loops for the rest.
  const DWORD want = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
  // A failed ReadFile, including at a closed pipe, reads as the end: 0.
  if (!ReadFile(handle_of(native_), data, want, &got, nullptr)) return 0;
  return got;
}

bool PipeEnd::write_all(const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  // WriteFile may put fewer bytes than asked, so this loops; 3 GiB goes out as at least three
  // writes. No deadline applies here.
  while (size > 0) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(size < kMaxChunk ? size : kMaxChunk);
    if (!WriteFile(handle_of(native_), at, want, &put, nullptr)) return false;
    at += put;
    size -= put;
  }
  return true;
}

void PipeEnd::close() {
  // native_ is reset to kClosed, so a second close and the destructor do nothing.
  if (native_ != kClosed) CloseHandle(handle_of(native_));
  native_ = kClosed;
}

}  // namespace arena::platform
