#!/usr/bin/env bash
# Rounds per second of the arena, on one core, for
#   (a) the default match: two copies of the library, greedy and random,
#       13 x 15, traces written, turns timed as the command line times them;
#       with the libraries in the driver's process, then each in a child
#       process as the arena plays them by default (sandboxed), then in
#       child processes without the sandbox (--no-sandbox), and the
#       sandbox's cost between the two;
#   (b) four random bots, on 13 x 15 and on 11 x 11;
#   (c) four greedy bots, on 13 x 15;
# then the CPU time of a tournament with the library in process and in
# child processes, and the same under wine ((d) and (e) below).
# Matches are played back to back (seeds 1, 2, ...) for SECONDS each (3 by
# default). "playing" counts the time of the matches' rounds; "with set-up"
# adds the seats' creation (for a library seat: copying and loading the file).
#
# Usage: scripts/arena_speed.sh [SECONDS]
# PARTS (default "rounds tournament wine") picks among (a) to (c), (d), (e).
# Builds the bench preset's library and measurement driver first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3}"
parts=" ${PARTS:-rounds tournament wine} "

cmake --preset bench >/dev/null
cmake --build --preset bench --target ia ia_arena_rounds >/dev/null

driver=build/bench/bench/ia_arena_rounds
library=build/bench/src/libia.so
traces="$(mktemp -d)"
trap 'rm -rf "$traces"' EXIT

# One core: the driver is single-threaded; pin it when taskset is there.
# PIN=0 lets the tournaments of (d) run on any core.
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
tournament_pin=("${pin[@]}")
[ "${PIN:-1}" = 0 ] && tournament_pin=()

run() { "${pin[@]}" "$driver" "$@"; }

if [[ $parts == *" rounds "* ]]; then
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
fi

# (d) A tournament of the library against greedy on one thread (-j 1),
#     the library in the arena's process (--in-process), in a child process
#     per seat without the sandbox (--no-sandbox) and sandboxed (the
#     default), the orders alternated REPEATS times: the CPU time of the
#     arena and of every process it started (perf's task-clock when perf may
#     count, else the shell's user + system time of the reaped children),
#     the ratio to in process, and from the same tournament cut to one round
#     the extra CPU of a seat's start and of a library turn; then the wall
#     times of the whole tournaments.
# (e) The same under wine for arena.exe (build/windows, when built), in wall
#     time (wine's server is no child of the arena).
# MATCHES (300), REPEATS (3) and WINE_MATCHES (20) change the tournaments;
# ARENA (an arena program, its arena_seat beside it) and WINDOWS (a windows
# build folder) measure other builds, an older one say.
matches="${MATCHES:-300}"
repeats="${REPEATS:-3}"
cmake --build --preset bench --target arena arena_seat >/dev/null
arena="${ARENA:-build/bench/arena/arena}"
stats="$traces/stats.txt"
table="$traces/table.json"

use_perf=0
if command -v perf >/dev/null && perf stat -x, -e task-clock -o "$stats" true 2>/dev/null; then use_perf=1; fi

# CPU milliseconds of a command and everything it started; its wall
# milliseconds are appended to $wall_file.
cpu_ms() {
  local begin end
  begin=$(date +%s%N)
  cpu_ms_of "$@"
  end=$(date +%s%N)
  echo $(((end - begin) / 1000000)) >>"$wall_file"
}
cpu_ms_of() {
  if [ "$use_perf" = 1 ]; then
    perf stat -x, -e task-clock -o "$stats" "$@" >/dev/null 2>&1
    awk -F, '/task-clock/ { printf "%.0f\n", $1 }' "$stats"
  else
    local TIMEFORMAT='%3U %3S'
    { time "$@" >/dev/null 2>&1; } 2>"$stats"
    awk '{ printf "%.0f\n", ($1 + $2) * 1000 }' "$stats"
  fi
}

# Library turns of the last tournament (its JSON table's first row).
turns() { grep -m1 -o '"timed_turns": *[0-9]*' "$table" | grep -o '[0-9]*$'; }

tournament_args() {  # ROUNDS: the command line of a tournament, the mode's flags follow
  args=("${tournament_pin[@]}" "$arena" tournament -s ai,greedy -l "$library" -n "$matches" -j 1 -r "$1" -q
    -t "$traces/t" --json "$table")
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mode_flags() {  # MODE
  case "$1" in
    inproc) flag=(--in-process) ;;
    plain) flag=(--no-sandbox) ;;
    *) flag=() ;;
  esac
}

if [[ $parts == *" tournament "* ]]; then
echo
echo "tournament of ai against greedy, $matches matches, one thread ($([ "$use_perf" = 1 ] && echo "perf task-clock" || echo "user + system time"), CPU ms, median of $repeats, orders alternated)"
for mode in inproc plain child; do : >"$traces/$mode" && : >"$traces/${mode}1" && : >"$traces/${mode}.wall"; done
for ((i = 0; i < repeats; ++i)); do
  if ((i % 2 == 0)); then order=(inproc plain child); else order=(child plain inproc); fi
  for mode in "${order[@]}"; do
    mode_flags "$mode"
    tournament_args 200
    wall_file="$traces/$mode.wall"
    cpu_ms "${args[@]}" "${flag[@]}" >>"$traces/$mode"
    library_turns=$(turns)
    tournament_args 1
    wall_file=/dev/null
    cpu_ms "${args[@]}" "${flag[@]}" >>"$traces/${mode}1"
  done
done
inproc=$(median <"$traces/inproc")
inproc1=$(median <"$traces/inproc1")
printf "  in process %6.0f ms (one round: %.0f ms)\n" "$inproc" "$inproc1"
# Every run, in the order played: how far apart the runs are says how much
# the medians can be trusted.
for mode in inproc plain child; do
  printf "    %-7s runs: %s  (one round: %s)\n" "$mode" "$(paste -sd' ' "$traces/$mode")" "$(paste -sd' ' "$traces/${mode}1")"
done
for mode in plain child; do
  awk -v a="$inproc" -v b="$(median <"$traces/$mode")" -v a1="$inproc1" -v b1="$(median <"$traces/${mode}1")" \
    -v n="$matches" -v t="$library_turns" \
    -v what="$([ "$mode" = plain ] && echo "child processes, no sandbox" || echo "child processes, sandboxed")" 'BEGIN {
    printf "  %-28s %6.0f ms   ratio %.2f   (one round %.0f ms)\n", what, b, b / a, b1
    printf "    a seat start costs %.3f ms more, a library turn %.1f us more (%d turns)\n", (b1 - a1) / n,
      ((b - b1) - (a - a1)) * 1000 / (t - n), t
  }'
done
awk -v a="$(median <"$traces/inproc.wall")" -v b="$(median <"$traces/plain.wall")" -v c="$(median <"$traces/child.wall")" \
  'BEGIN { printf "  wall time: in process %.0f ms, no sandbox %.0f ms (ratio %.2f), sandboxed %.0f ms (ratio %.2f)\n", a, b, b / a, c, c / a }'
fi

# (e) Under wine: wall time, the median of REPEATS runs, orders alternated.
windows="${WINDOWS:-build/windows}"
if [[ $parts == *" wine "* ]] && [ -x build/windows/wine-run.sh ] && [ -f "$windows/arena/arena.exe" ] && [ -f "$windows/src/ia.dll" ]; then
  wine_matches="${WINE_MATCHES:-20}"
  wine_ms() {  # ROUNDS MODE...
    local begin end
    begin=$(date +%s%N)
    build/windows/wine-run.sh "$windows/arena/arena.exe" tournament -s ai,greedy -l "$windows/src/ia.dll" \
      -n "$wine_matches" -j 1 -r "$1" -q "${@:2}" --json "$table" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - begin) / 1000000))
  }
  wine_ms 1 --in-process >/dev/null  # wine's services up
  : >"$traces/winproc" && : >"$traces/wchild" && : >"$traces/winproc1" && : >"$traces/wchild1"
  for ((i = 0; i < repeats; ++i)); do
    if ((i % 2 == 0)); then order=(winproc wchild); else order=(wchild winproc); fi
    for mode in "${order[@]}"; do
      flag=()
      [ "$mode" = winproc ] && flag=(--in-process)
      wine_ms 200 "${flag[@]}" >>"$traces/$mode"
      wine_turns=$(turns)
      wine_ms 1 "${flag[@]}" >>"$traces/${mode}1"
    done
  done
  echo
  echo "under wine ($windows), $wine_matches matches (wall ms, median of $repeats, both orders)"
  awk -v a="$(median <"$traces/winproc")" -v b="$(median <"$traces/wchild")" -v a1="$(median <"$traces/winproc1")" \
    -v b1="$(median <"$traces/wchild1")" -v n="$wine_matches" -v t="$wine_turns" 'BEGIN {
    printf "  in process %6.0f ms   child processes %6.0f ms\n", a, b
    printf "  a seat start costs %.1f ms more, a library turn %.3f ms more (%d turns)\n", (b1 - a1) / n, ((b - b1) - (a - a1)) / (t - n), t
  }'
fi
