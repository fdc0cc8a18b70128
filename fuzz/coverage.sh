#!/usr/bin/env bash
# Which lines and branches of the library the seed corpus reaches: builds
# the hostile session with clang's source-based coverage, replays the
# corpus (and the regressions), and prints llvm-cov's report for src/.
#   fuzz/coverage.sh            summary per file
#   fuzz/coverage.sh show       every line, with the branches not taken
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz-coverage
mkdir -p "$out"
mapfile -t sources < <(find src -name '*.cpp' | sort)
# The hostile host's own sources, as the build lists them.
mapfile -t session < <(sed -n 's|.*CMAKE_CURRENT_LIST_DIR}/\(.*\.cpp\).*|fuzz/\1|p' fuzz/session_sources.cmake)
clang++ -std=c++20 -O0 -g -fprofile-instr-generate -fcoverage-mapping \
  -Iinclude -Isrc -Ifuzz -DIA_BUILDING_LIBRARY \
  fuzz/replay_main.cpp "${session[@]}" "${sources[@]}" -o "$out/replay"
rm -f "$out"/*.profraw
LLVM_PROFILE_FILE="$out/seeds.profraw" "$out/replay" fuzz/corpus fuzz/regressions >/dev/null
llvm-profdata-14 merge -sparse "$out/seeds.profraw" -o "$out/seeds.profdata"
if [ "${1:-}" = show ]; then
  llvm-cov-14 show "$out/replay" -instr-profile="$out/seeds.profdata" -show-branches=count \
    -show-line-counts-or-regions src/
else
  llvm-cov-14 report "$out/replay" -instr-profile="$out/seeds.profdata" -show-branch-summary src/
fi
