#!/usr/bin/env bash
# valgrind memcheck over the library as hosts use it, in the native build:
#   - 100 consecutive init_ia calls through libia.so (sane sizes, empty
#     worlds, sizes past the caps), then the library unloaded;
#   - a whole arena match with two library seats, in quiet mode.
# Fails on any memcheck error and on any block definitely or indirectly
# lost. Child processes, if the arena starts any, are checked too.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native --target ia arena ia_repeated_init_driver >/dev/null

memcheck=(valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect
          --error-exitcode=1 --trace-children=yes)
traces="$(mktemp -d)"
trap 'rm -rf "$traces"' EXIT

echo "valgrind: 100 init_ia calls through libia.so"
"${memcheck[@]}" build/native/tests/hostile/ia_repeated_init_driver build/native/src/libia.so

echo "valgrind: an arena match with two library seats"
"${memcheck[@]}" build/native/arena/arena -q --rounds 40 --height 9 --width 11 --seed 7 \
  --seat ai,ai,greedy,random --traces "$traces" >/dev/null

echo "valgrind: no error, nothing definitely or indirectly lost"
