#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine (run as root):
# the native tool chain, GoogleTest and Google Benchmark, the i686 mingw cross
# compiler, wine with 32-bit support, clang's sanitizer/fuzzer runtimes,
# valgrind, CLI11 and nlohmann/json. Packages already present are skipped.
set -euo pipefail

packages=(
  ca-certificates git cmake make ninja-build g++ pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  clang libclang-rt-14-dev llvm valgrind binutils
  g++-mingw-w64-i686 wine wine32:i386 binutils-mingw-w64-i686
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
