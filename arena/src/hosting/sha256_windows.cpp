// file_sha256 on Windows: CNG's SHA-256 provider (bcrypt), fed in blocks.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <array>
#include <fstream>

#include "hosting/file_sha256.h"
#include "rules/errors.h"

namespace arena::platform {
namespace {

// Closes what BCrypt opened, whatever way the hashing ends.
struct Provider {
  BCRYPT_ALG_HANDLE handle = nullptr;
  ~Provider() {
    if (handle != nullptr) BCryptCloseAlgorithmProvider(handle, 0);
  }
};

// Declared after Provider in file_sha256, so it is destroyed first, before its provider is closed.
struct Hash {
  BCRYPT_HASH_HANDLE handle = nullptr;
  ~Hash() {
    if (handle != nullptr) BCryptDestroyHash(handle);
  }
};

// NTSTATUS values of zero or above are successes or informational; negative values are errors.
bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

// Streams the file in 64 KiB blocks through a CNG SHA-256 hash object and returns the digest as 64
// lowercase hex digits; any open, read or hashing failure throws SetupError.
std::string file_sha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupError("cannot read '" + file.string() + "' to hash it");
  Provider provider;
  Hash hash;
  if (!succeeded(BCryptOpenAlgorithmProvider(&provider.handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !succeeded(BCryptCreateHash(provider.handle, &hash.handle, nullptr, 0, nullptr, 0, 0))) {
    throw SetupError("cannot start a SHA-256 digest");
  }
  std::array<char, 1 << 16> block{};
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 &&
        !succeeded(BCryptHashData(hash.handle, reinterpret_cast<PUCHAR>(block.data()), static_cast<ULONG>(got), 0))) {
      throw SetupError("cannot hash '" + file.string() + "'");
    }
  }
  if (in.bad()) throw SetupError("cannot read '" + file.string() + "' to hash it");
  // A SHA-256 digest is 32 bytes, so the buffer is exactly that and the loop below writes 64 hex
  // digits.
  std::array<unsigned char, 32> digest{};
  if (!succeeded(BCryptFinishHash(hash.handle, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    throw SetupError("cannot hash '" + file.string() + "'");
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace arena::platform
