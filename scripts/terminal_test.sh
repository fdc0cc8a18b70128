#!/usr/bin/env bash
# Drives the arena's live view and a human seat in a real terminal (tmux,
# 120 x 40): the alternate screen is used and left, the keys pause, step and
# stop, Ctrl-C restores the terminal, colour follows NO_COLOR, a human's move
# and bomb reach the match log.
#   scripts/terminal_test.sh [ARENA]   (default: build/native/arena/arena)
set -euo pipefail
cd "$(dirname "$0")/.."
arena=$(realpath "${1:-build/native/arena/arena}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
[ -x "$arena" ] || { echo "no arena at $arena"; exit 1; }

work=$(mktemp -d)
socket="arena-terminal-test-$$"
tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A session that lives as long as the test, so killing the pane's session
# never ends the server while the next one starts.
tm new-session -d -s keep -x 80 -y 24 "sleep 3600"

failures=0
pass() { echo "ok - $*"; }
fail() {
  echo "not ok - $*"
  echo "---- pane:"
  tm capture-pane -p -t arena 2>/dev/null | sed -e 's/^/    /' || true
  failures=$((failures + 1))
}
pane() { tm capture-pane -p -t arena; }
# Whether the pane (or, with -e, the pane with its colour codes) matches an
# extended regular expression; read whole first, so grep -q cuts no pipe.
pane_has() { grep -Eq -- "$1" <<<"$(pane)"; }
codes_have() { grep -Eq -- "$1" <<<"$(tm capture-pane -e -p -t arena)"; }
alternate() { tm display-message -p -t arena '#{alternate_on}'; }
# Waits up to 15 s for the pane to match an extended regular expression.
wait_for() {
  local pattern=$1 i
  for i in $(seq 150); do
    if pane_has "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}
round_shown() { sed -n 's/^Round \([0-9]*\) of.*/\1/p' <<<"$(pane)" | head -1; }
# A fresh shell in a 120 x 40 terminal; the marker line is the scrollback
# that must survive.
new_terminal() {
  tm kill-session -t arena 2>/dev/null || true
  tm new-session -d -s arena -x 120 -y 40 -c "$work" "env -u NO_COLOR PS1='$ ' bash --norc --noprofile"
  tm send-keys -t arena "echo BEFORE-THE-MATCH" Enter
  wait_for '^BEFORE-THE-MATCH' || fail "the shell starts"
}
run() { tm send-keys -t arena "$1" Enter; }

echo "# live view of bots: alternate screen, pause, step, speed, quit"
new_terminal
run "'$arena' -s greedy,random,greedy --seed 4 --delay 300 --log bots.jsonl; echo EXIT=\$?"
if wait_for '^Round [0-9]+ of 200' && [ "$(alternate)" = 1 ]; then pass "the board is on the alternate screen"; else fail "the board is on the alternate screen"; fi
if pane_has '^Legend: ### wall' && pane_has 'x1 where player 1 died'; then pass "the legend is on screen"; else fail "the legend is on screen"; fi
if codes_have $'\x1b\\[([0-9;]*;)?94m'; then pass "colour on a terminal"; else fail "colour on a terminal"; fi
tm send-keys -t arena Space
if wait_for 'PAUSED'; then pass "space pauses"; else fail "space pauses"; fi
paused_at=$(round_shown)
sleep 1
if [ "$(round_shown)" = "$paused_at" ]; then pass "a paused match stays at round $paused_at"; else fail "a paused match stays put"; fi
tm send-keys -t arena n
if wait_for "^Round $((paused_at + 1)) of 200 +PAUSED"; then pass "n plays one round"; else fail "n plays one round"; fi
tm send-keys -t arena Right
if wait_for "^Round $((paused_at + 2)) of 200 +PAUSED"; then pass "→ plays one round"; else fail "→ plays one round"; fi
tm send-keys -t arena Space
if wait_for 'playing, 300 ms'; then pass "space resumes"; else fail "space resumes"; fi
tm send-keys -t arena +
if wait_for 'playing, 160 ms'; then pass "+ speeds up"; else fail "+ speeds up"; fi
tm send-keys -t arena -
if wait_for 'playing, 320 ms'; then pass "- slows down"; else fail "- slows down"; fi
tm send-keys -t arena q
if wait_for '^EXIT=0' && [ "$(alternate)" = 0 ]; then pass "q leaves the alternate screen"; else fail "q leaves the alternate screen"; fi
if pane_has '^Stopped after round [0-9]+ \(q\); the standings so far:' && pane_has '^seat player'; then
  pass "q prints the standings so far"
else
  fail "q prints the standings so far"
fi
if pane_has '^BEFORE-THE-MATCH' && ! pane_has '###|Legend|^Round '; then
  pass "the normal screen has the scrollback and no board"
else
  fail "the normal screen has the scrollback and no board"
fi

echo "# NO_COLOR, then Ctrl-C"
new_terminal
# An interactive shell drops the rest of a command line after a job killed
# by SIGINT, so this one runs in a shell that ignores it (the arena sets its
# own handler).
run "bash -c \"trap '' INT; NO_COLOR=1 '$arena' -s idle,idle --delay 200; echo EXIT=\\\$?; stty -a | grep -o -- '-*icanon' | head -1\""
wait_for '^Round [0-9]+ of 200' || true
if ! codes_have $'\x1b\\[([0-9;]*;)?(9[0-7]|3[0-7])m'; then pass "NO_COLOR: no colour"; else fail "NO_COLOR: no colour"; fi
tm send-keys -t arena C-c
if wait_for '^EXIT=130' && [ "$(alternate)" = 0 ]; then pass "Ctrl-C ends the match by SIGINT"; else fail "Ctrl-C ends the match by SIGINT"; fi
if wait_for '^icanon' && ! pane_has '-icanon'; then pass "Ctrl-C restores the terminal's mode"; else fail "Ctrl-C restores the terminal's mode"; fi

echo "# a human seat"
new_terminal
run "'$arena' -s human,idle --delay 0 --log human.jsonl; echo EXIT=\$?"
if wait_for 'P0, your turn at \(1, 1\): 3 moves left, 1 bomb left'; then pass "the human's turn is shown"; else fail "the human's turn is shown"; fi
tm send-keys -t arena Up
if wait_for 'cannot go to \(0, 1\): a wall'; then pass "a move into a wall is refused"; else fail "a move into a wall is refused"; fi
tm send-keys -t arena j
if wait_for 'your turn at \(2, 1\): 2 moves left'; then pass "j moves one row down"; else fail "j moves one row down"; fi
tm send-keys -t arena b
if wait_for 'bomb dropped at \(2, 1\)' && wait_for '0 bombs left'; then pass "b drops a bomb"; else fail "b drops a bomb"; fi
tm send-keys -t arena Enter
if wait_for '^Round 2 of 200 +P0 to play'; then pass "Enter ends the turn"; else fail "Enter ends the turn"; fi
tm send-keys -t arena q
if wait_for '^EXIT=0' && [ "$(alternate)" = 0 ]; then pass "q during a human's turn stops"; else fail "q during a human's turn stops"; fi
if grep -Fq '{"from":[1,1],"player":0,"steps":1,"to":[2,1],"type":"move"}' "$work/human.jsonl" &&
   grep -Fq '{"player":0,"power":6,"type":"drop","x":2,"y":1}' "$work/human.jsonl"; then
  pass "the human's move and bomb are in the match log"
else
  fail "the human's move and bomb are in the match log"
fi

echo "# not a terminal"
"$arena" -s greedy,random -r 5 >"$work/lines.txt"
if grep -q '^round 5: ' "$work/lines.txt" && ! grep -q $'\x1b' "$work/lines.txt"; then
  pass "a pipe gets a line per round, no escape codes"
else
  fail "a pipe gets a line per round, no escape codes"
fi
if ! "$arena" -s human,idle </dev/null >/dev/null 2>"$work/err" && grep -q '^arena: error: --seat human: standard input is not a terminal' "$work/err"; then
  pass "a human seat needs a terminal"
else
  fail "a human seat needs a terminal"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every terminal check passed"
