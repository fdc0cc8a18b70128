#!/usr/bin/env bash
# Sets up what is missing, builds the library and the arena, and plays the
# default match: two copies of the library against the greedy and random bots.
# Extra arguments go to the arena (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake --preset native >/dev/null
cmake --build --preset native --target ia arena >/dev/null
exec build/native/arena/arena "$@"
