#!/usr/bin/env bash
# Matches per second of `arena tournament` over 1, 2 and 4 MPI ranks on this
# machine (more ranks than cores are oversubscribed), each rank playing on
# JOBS threads, and rank 0's cost per gathered record: measured in those
# runs (the time its main thread spends on records) and at its ceiling, with
# the work queue's bench whose play function costs nothing.
#
# Usage: scripts/mpi_bench.sh [MATCHES] [SEATS] [JOBS]
#   (defaults: 1000 matches of ai,greedy, 1 job per rank)
# Uses the native build (configured and built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
matches="${1:-1000}"
seats="${2:-ai,greedy}"
jobs="${3:-1}"

export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
cmake --preset native >/dev/null
cmake --build --preset native --target arena arena_work_queue_bench -j2 >/dev/null
arena=build/native/arena/arena
bench=build/native/arena/arena_work_queue_bench
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Threads unbound: Open MPI would bind each rank to one core by default.
mpirun=(mpirun --oversubscribe --bind-to none)

echo "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "arena tournament -s $seats -n $matches -j $jobs (per rank):"
printf '  %-12s %10s %12s %22s\n' ranks seconds matches/s "rank 0 us per record"
line=$("$arena" tournament -s "$seats" -n "$matches" -j "$jobs" | grep '^Played in')
seconds=$(sed -E 's/Played in ([0-9.]+) s.*/\1/' <<<"$line")
rate=$(sed -E 's/.*\(([0-9.]+) matches\/s\).*/\1/' <<<"$line")
printf '  %-12s %10s %12s %22s\n' "no mpirun" "$seconds" "$rate" "-"
for ranks in 1 2 4; do
  report=$("${mpirun[@]}" -n "$ranks" "$arena" tournament -s "$seats" -n "$matches" -j "$jobs")
  line=$(grep '^Played in' <<<"$report")
  seconds=$(sed -E 's/Played in ([0-9.]+) s.*/\1/' <<<"$line")
  rate=$(sed -E 's/.*\(([0-9.]+) matches\/s\).*/\1/' <<<"$line")
  cost=$(grep '^Ranks:' <<<"$report" | sed -E 's/.* ([0-9.]+) us of processor time per record.*/\1/')
  printf '  %-12s %10s %12s %22s\n' "$ranks" "$seconds" "$rate" "$cost"
done

echo "rank 0's ceiling: records of 1200 bytes played at no cost, parsed and written by rank 0:"
for ranks in 2 3 4; do
  echo "  $("${mpirun[@]}" -n "$ranks" "$bench" 40000 1200 1 "$out/bench.jsonl")"
done
