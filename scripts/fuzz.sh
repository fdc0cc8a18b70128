#!/usr/bin/env bash
# Fuzzes the library against a hostile host (libFuzzer, ASan, UBSan) in one
# process on one core, starting from the seed corpus and the regressions.
#   scripts/fuzz.sh 90     a bounded run of 90 seconds
#   scripts/fuzz.sh        until stopped (Ctrl-C)
# New interesting inputs go to build/fuzz/corpus-work (kept between runs);
# an input that breaks the library is written to build/fuzz/artifacts/ and
# the run fails. Replay one with:
#   build/fuzz/fuzz/ia_hostile_host_fuzzer FILE
# and keep it in fuzz/regressions/ once the library is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-}"
if [ -n "$seconds" ] && ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null

work=build/fuzz/corpus-work
artifacts=build/fuzz/artifacts/
mkdir -p "$work" "$artifacts"

args=(
  -close_fd_mask=1        # the library's trace, should any reach stdout
  -max_len=1024           # long inputs only repeat turns; short ones run faster
  -timeout=30             # no input may take this long
  -rss_limit_mb=2048
  -print_final_stats=1
  -artifact_prefix="$artifacts"
)
[ -n "$seconds" ] && args+=(-max_total_time="$seconds")

echo "fuzz: ${seconds:+$seconds s, }one process; corpus $work, findings in $artifacts"
exec build/fuzz/fuzz/ia_hostile_host_fuzzer "${args[@]}" "$work" fuzz/corpus fuzz/regressions
