#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test suite: native,
# then the 32-bit Windows build under wine. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

step() { printf '\n==== %s\n' "$*"; }

step "native build and tests"
cmake --preset native
cmake --build --preset native
ctest --preset native

step "Windows build (i686 mingw) and tests under wine"
cmake --preset windows
cmake --build --preset windows
ctest --preset windows
