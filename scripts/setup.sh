#!/usr/bin/env bash
# Installs everything the project needs on a Debian 12 machine (run as root):
# the native tool chain, GoogleTest and Google Benchmark, the i686 mingw cross
# compiler, wine with 32-bit support, clang's sanitizer/fuzzer runtimes,
# valgrind, CLI11, nlohmann/json, libseccomp (the seats' sandbox), tmux (the
# terminal tests), clang-format and clang-tidy (the style checks) and OpenMPI
# (tournaments over several processes). Packages already present are skipped.
#
# Some kernels run without 32-bit emulation (ia32_emulation off), and 32-bit
# wine cannot start there. Then 32-bit programs are handed to qemu's
# user-mode emulator through binfmt_misc: much slower, but the Windows tests
# still run the real 32-bit DLL.
set -euo pipefail

packages=(
  ca-certificates git cmake make ninja-build g++ pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libssl-dev
  clang libclang-rt-14-dev llvm valgrind binutils
  g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64
  qemu-user-static
  libseccomp-dev tmux clang-format clang-tidy
  openmpi-bin libopenmpi-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Can this kernel start a 32-bit program? If not, route them through qemu.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/ia-i386" ]; then
    echo "setup: this kernel runs no 32-bit programs; registering qemu-i386 for them"
    printf '%s' ':ia-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      | $SUDO tee "$binfmt/register" >/dev/null
  fi
  /usr/lib/wine/wine --version >/dev/null || { echo "setup: 32-bit wine still cannot start" >&2; exit 1; }
fi
echo "setup: done"
