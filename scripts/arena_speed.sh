#!/usr/bin/env bash
# Rounds per second of the arena, on one core, for
#   (a) the default match: two copies of the library, greedy and random,
#       13 x 15, traces written, turns timed as the command line times them;
#       with the libraries in the driver's process, then each in a child
#       process as the arena plays them by default (sandboxed), then in
#       child processes without the sandbox (--no-sandbox), and the
#       sandbox's cost between the two;
#   (b) four random bots, on 13 x 15 and on 11 x 11;
#   (c) four greedy bots, on 13 x 15.
# Matches are played back to back (seeds 1, 2, ...) for SECONDS each (3 by
# default). "playing" counts the time of the matches' rounds; "with set-up"
# adds the seats' creation (for a library seat: copying and loading the file).
#
# Usage: scripts/arena_speed.sh [SECONDS]
# Builds the bench preset's library and measurement driver first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3}"

cmake --preset bench >/dev/null
cmake --build --preset bench --target ia ia_arena_rounds >/dev/null

driver=build/bench/bench/ia_arena_rounds
library=build/bench/src/libia.so
traces="$(mktemp -d)"
trap 'rm -rf "$traces"' EXIT

# One core: the driver is single-threaded; pin it when taskset is there.
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

run() { "${pin[@]}" "$driver" "$@"; }

echo "arena rounds per second ($(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1), ${seconds} s per line)"
run ai,ai,greedy,random 13 15 "$seconds" "$library" "$traces" --timing
# Sandboxed and not, alternately three times (a busy machine moves the rates
# more than the sandbox does); the best of each is compared.
rate() { awk -v what="$2" '{ for (i = 2; i <= NF; ++i) if ($i == "rounds/s" && $(i + 1) == what) print $(i - 1) }' <<<"$1"; }
best_sandboxed=(0 0)
best_unsandboxed=(0 0)
for round in 1 2 3; do
  for kind in ai-child ai-child-nosandbox; do
    line=$(run "$kind,$kind,greedy,random" 13 15 "$seconds" "$library" "$traces" --timing)
    echo "$line"
    playing=$(rate "$line" playing)
    with=$(rate "$line" with)
    if [[ $kind == ai-child ]]; then
      (( playing > best_sandboxed[0] )) && best_sandboxed[0]=$playing
      (( with > best_sandboxed[1] )) && best_sandboxed[1]=$with
    else
      (( playing > best_unsandboxed[0] )) && best_unsandboxed[0]=$playing
      (( with > best_unsandboxed[1] )) && best_unsandboxed[1]=$with
    fi
  done
done
for i in 0 1; do
  awk -v s="${best_sandboxed[$i]}" -v u="${best_unsandboxed[$i]}" -v what="$([[ $i == 0 ]] && echo playing || echo 'with set-up')" \
    'BEGIN { printf "sandbox cost, best rounds/s %s: %.1f %% (%d sandboxed, %d without)\n", what, 100 * (u - s) / u, s, u }'
done
run random,random,random,random 13 15 "$seconds"
run random,random,random,random 11 11 "$seconds"
run greedy,greedy,greedy,greedy 13 15 "$seconds"
