#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test suite, stopping at
# the first failure:
#   1. native build and tests (the live terminal view and the human seat
#      driven through tmux among them: scripts/terminal_test.sh);
#   2. the style checks: clang-format and clang-tidy on our own files;
#   3. the 32-bit Windows build and its tests under wine;
#   4. the native suite again under AddressSanitizer and UBSan;
#   5. valgrind memcheck over repeated init_ia calls and a whole arena match;
#   6. the fuzz build's tests (the seed corpus matches its generator, every
#      seed and saved input replays), then a bounded fuzz run of the library
#      against a hostile host;
#   7. the replay page in headless Chromium.
# IA_FUZZ_SECONDS sets the fuzz run's length (90 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

started=$SECONDS
step() { printf '\n==== [%4d s] %s\n' "$((SECONDS - started))" "$*"; }

step "native build and tests"
cmake --preset native
cmake --build --preset native
ctest --preset native

step "style: clang-format and clang-tidy"
bash scripts/style_check.sh build/native

step "Windows build (i686 mingw) and tests under wine"
cmake --preset windows
cmake --build --preset windows
ctest --preset windows

step "native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

step "valgrind memcheck"
bash scripts/valgrind.sh

step "fuzz build and its tests"
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

step "bounded fuzz run"
bash scripts/fuzz.sh "${IA_FUZZ_SECONDS:-90}"

if [ -f scripts/browser_test.sh ]; then
  step "replay page in headless Chromium"
  bash scripts/browser_test.sh build/native
fi

step "every suite passed"
