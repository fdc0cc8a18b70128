#!/usr/bin/env bash
# Counts the instructions of one call of a routine of the player, and of its
# floor (the same host calls and trace lines replayed), under callgrind, and
# prints their ratio. Instruction counts do not depend on the machine's load.
#
# Usage: bench/callgrind.sh [ROUTINE [SIDE...]]
#   ROUTINE: tour (default), parse_map, draw_map, fuite, bonus, simul_bombe
#   SIDE:    board sides, multiples of 8 (default: 64 256)
# Environment: IA_BENCH_BUILD, the bench build directory (default build/bench).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${IA_BENCH_BUILD:-$root/build/bench}"
driver="$build/bench/ia_instruction_count_driver"
routine="${1:-tour}"
shift || true
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(64 256)

if [ ! -x "$driver" ]; then
  echo "callgrind.sh: $driver not found; build it first:" >&2
  echo "  cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions executed inside the counted function (the one measured call).
count() {
  local mode="$1" side="$2" out="$work/$1-$2.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" \
    --collect-atstart=no --toggle-collect=ia_bench_measured_call \
    "$driver" "$mode" "$routine" "$side" >/dev/null 2>"$work/$mode-$side.log" || {
    cat "$work/$mode-$side.log" >&2
    exit 1
  }
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

printf '%-12s %6s %14s %14s %7s %12s\n' routine side library floor ratio "lib Ir/cell"
for side in "${sides[@]}"; do
  library="$(count library "$side")"
  floor="$(count floor "$side")"
  awk -v r="$routine" -v s="$side" -v l="$library" -v f="$floor" 'BEGIN {
    printf "%-12s %6d %14d %14d %7.3f %12.1f\n", r, s, l, f, l / f, l / (s * s)
  }'
done
