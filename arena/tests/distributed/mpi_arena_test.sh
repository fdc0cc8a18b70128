#!/usr/bin/env bash
# The arena under mpirun, against the same runs on one process:
#   same     3 ranks give the match records of one process, library seats
#            included (times aside), and the same table
#   sprt     a compare whose sequential test decides early ends every rank
#   killed   a rank killed mid-run: the records so far stay in the results
#            file, and --resume on 2 ranks ends with the uninterrupted table
# Usage: mpi_arena_test.sh MODE ARENA MPIRUN WORKDIR
set -euo pipefail
mode=$1
arena=$2
mpirun=$3
work=$4/mpi-$mode
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
run_mpi() { "$mpirun" --oversubscribe --bind-to none "$@"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Records sorted by index, without the times (they differ from run to run).
records() {
  python3 - "$1" <<'PY'
import json, sys
records = []
for line in open(sys.argv[1]):
    try:
        r = json.loads(line)
    except ValueError:
        continue
    if r.get("type") in ("header", "summary"):
        continue
    for seat in r.get("seats", []):
        for key in [k for k in seat if k.startswith("turn_ms")]:
            del seat[key]
    records.append(r)
records.sort(key=lambda r: r["index"])
indices = [r["index"] for r in records]
if len(indices) != len(set(indices)):
    sys.exit("an index recorded twice in " + sys.argv[1])
for r in records:
    print(json.dumps(r, sort_keys=True))
PY
}
# The table without its time columns.
table() { grep -E '^(player|[a-z]+[:a-z0-9._=-]* +[0-9])' "$1" | sed -E 's/ +[0-9.]+ +[0-9.]+$//'; }

case $mode in
  same)
    args=(tournament -s ai,greedy,random -n 30 -j 2 --seed 11)
    "$arena" "${args[@]}" --results one.jsonl >one.txt
    run_mpi -n 3 "$arena" "${args[@]}" --results three.jsonl >three.txt
    grep -q '^Ranks: 3,' three.txt || fail "not played over 3 ranks: $(cat three.txt)"
    [ "$(records three.jsonl | wc -l)" = 30 ] || fail "not 30 records: $(cat three.txt)"
    diff <(records one.jsonl) <(records three.jsonl) || fail "the records differ"
    diff <(table one.txt) <(table three.txt) || fail "the tables differ"
    ;;
  sprt)
    # With a random opponent the groups vary, so the test decides within a
    # few hundred matches; the cap is far (a rank starved on a loaded
    # machine holds its group, and the decision with it, while the others
    # play on: 4,000 was once reached). Without one, greedy wins every group
    # and a test on the spread of groups waits.
    args=(compare random greedy --opponents random --sprt elo0=0,elo1=100 -n 40000 -j 1 -q)
    "$arena" "${args[@]}" >one.txt
    status=0
    timeout 120 "$mpirun" --oversubscribe --bind-to none -n 3 "$arena" "${args[@]}" --results sprt.jsonl >sprt.txt ||
      status=$?
    [ $status -ne 124 ] || fail "the ranks did not stop"
    grep -q 'H1 accepted' sprt.txt || fail "no verdict: $(cat sprt.txt)"
    # Groups are judged whole and in order: the verdict is one process's.
    diff <(grep 'accepted' one.txt) <(grep 'accepted' sprt.txt) || fail "the verdict differs from one process's"
    played=$(records sprt.jsonl | wc -l)
    # Matches past the decision still end and are recorded; a late group
    # holds the decision back, so only the cap is checked.
    [ "$played" -lt 40000 ] || fail "$played matches played after an early decision"
    echo "decided after $played matches"
    ;;
  killed)
    args=(tournament -s ai,greedy -n 1500 --seed 5)
    mark="arena-mpi-test-$$"
    status=0
    run_mpi -n 3 -x ARENA_TEST_MARK="$mark" "$arena" "${args[@]}" -j 1 --results cut.jsonl >cut.txt 2>cut.err &
    launcher=$!
    for _ in $(seq 600); do
      [ -f cut.jsonl ] && [ "$(wc -l <cut.jsonl)" -ge 40 ] && break
      sleep 0.1
    done
    # Rank 2 of this run only: the launcher's variables and this test's mark,
    # the arena itself (its seat processes inherit its variables).
    victim=""
    for environ in /proc/[0-9]*/environ; do
      command=$( { tr '\0' ' ' <"$(dirname "$environ")/cmdline"; } 2>/dev/null) || continue
      [[ "$command" == *arena_seat* ]] && continue
      variables=$( { tr '\0' '\n' <"$environ"; } 2>/dev/null) || continue
      if grep -qx "ARENA_TEST_MARK=$mark" <<<"$variables" && grep -qx "OMPI_COMM_WORLD_RANK=2" <<<"$variables"; then
        victim=$(basename "$(dirname "$environ")")
      fi
    done
    [ -n "$victim" ] || fail "rank 2 not found"
    kill -KILL "$victim"
    wait $launcher || status=$?
    [ $status -ne 0 ] || fail "the run ended well though a rank died"
    kept=$(records cut.jsonl | wc -l)
    [ "$kept" -ge 40 ] && [ "$kept" -lt 1500 ] || fail "$kept records kept"
    echo "$kept records kept after rank 2 was killed"
    run_mpi -n 2 "$arena" "${args[@]}" -j 1 --resume cut.jsonl >resumed.txt
    "$arena" "${args[@]}" -j 2 --results whole.jsonl >whole.txt
    diff <(records whole.jsonl) <(records cut.jsonl) || fail "the resumed records differ from a whole run's"
    diff <(table whole.txt) <(table resumed.txt) || fail "the resumed table differs from a whole run's"
    ;;
  *) fail "no mode '$mode'" ;;
esac
echo "mpi arena test $mode: ok"
