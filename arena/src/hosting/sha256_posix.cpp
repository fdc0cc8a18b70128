// file_sha256 on Linux: OpenSSL's EVP digest, fed in blocks.
#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include "hosting/file_sha256.h"
#include "rules/errors.h"

namespace arena::platform {

// Streams the file in 64 KiB blocks through an EVP SHA-256 context and returns the digest as
// lowercase hex; an open, read or digest failure throws SetupError.
std::string file_sha256(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SetupError("cannot read '" + file.string() + "' to hash it");
  // The unique_ptr frees the context on every path out, the throws included.
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw SetupError("cannot start a SHA-256 digest");
  }
  std::array<char, 1 << 16> block{};
  // The last read falls short and sets eof and fail, which ends the loop; gcount still reports the
  // partial block, so it is hashed first.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got)) != 1) {
      throw SetupError("cannot hash '" + file.string() + "'");
    }
  }
  // bad() tells a real read error from that ordinary end of file.
  if (in.bad()) throw SetupError("cannot read '" + file.string() + "' to hash it");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
    throw SetupError("cannot hash '" + file.string() + "'");
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace arena::platform
