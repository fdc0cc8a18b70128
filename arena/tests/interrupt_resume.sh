#!/usr/bin/env bash
# Ctrl-C stops a tournament after the matches in progress, prints the table
# so far and leaves nothing behind; --resume then ends with the table an
# uninterrupted run prints.
#   interrupt_resume.sh ARENA WORKDIR
set -euo pipefail
arena=$1
work=$2/interrupt-resume
rm -rf "$work"
mkdir -p "$work/tmp"
cd "$work"
export TMPDIR=$work/tmp   # the run's private folders and library copies go here
args=(tournament -s ai,greedy,random -n 240 -j 2 --rotate -q)

# The table without the two time columns, and the pairs and ratings.
table() { sed -E 's/ +[0-9.]+ +[0-9.]+$//; /^Played in|^Results:|^Interrupted/d' "$1"; }

"$arena" "${args[@]}" --results full.jsonl > full.txt

"$arena" "${args[@]}" --results part.jsonl > part.txt &
pid=$!
for _ in $(seq 200); do
  [[ -f part.jsonl && $(wc -l < part.jsonl) -ge 6 ]] && break
  sleep 0.02
done
kill -INT "$pid"
status=0
wait "$pid" || status=$?
if [[ $status -ne 130 ]]; then
  echo "interrupted run: exit status $status, expected 130"; cat part.txt; exit 1
fi
grep -q "^Interrupted after [0-9]* of 240 matches" part.txt || { echo "no 'Interrupted' line:"; cat part.txt; exit 1; }
grep -q '"type":"summary"' part.jsonl || { echo "no summary line in part.jsonl"; exit 1; }
left=$(ls -A tmp)
if [[ -n $left ]]; then echo "left behind in the temporary folder: $left"; exit 1; fi

"$arena" "${args[@]}" --resume part.jsonl > resumed.txt
if ! diff <(table full.txt) <(table resumed.txt); then echo "the resumed table differs"; exit 1; fi
left=$(ls -A tmp)
if [[ -n $left ]]; then echo "left behind in the temporary folder: $left"; exit 1; fi
matches=$(grep -c '"type":"match"' part.jsonl)
[[ $matches -eq 240 ]] || { echo "part.jsonl holds $matches match records, expected 240"; exit 1; }
echo "interrupted, resumed: the same table"
