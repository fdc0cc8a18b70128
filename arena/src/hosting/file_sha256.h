// The SHA-256 of a file, for the records that say which library played:
// OpenSSL's libcrypto on Linux, Windows CNG (bcrypt) on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace arena::platform {

// 64 lowercase hex digits. Throws SetupError when the file cannot be read.
std::string file_sha256(const std::filesystem::path& file);

}  // namespace arena::platform
