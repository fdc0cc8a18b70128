#!/usr/bin/env bash
# Checks the project's own C and C++ files: clang-format must leave them
# unchanged, and clang-tidy (.clang-tidy) must find nothing. clang-tidy reads
# the compile commands of a native build folder (default build/native, which
# the native preset exports); only our sources are checked, never the
# third-party headers they include.
#   scripts/style_check.sh [BUILD_DIR]     both checks
#   IA_STYLE_FORMAT_ONLY=1 scripts/style_check.sh   the format only
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}

mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')

echo "style: clang-format on ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

[ "${IA_STYLE_FORMAT_ONLY:-0}" = 1 ] && exit 0

if [ ! -f "$build/compile_commands.json" ]; then
  echo "style: $build/compile_commands.json is missing (configure the native preset first)" >&2
  exit 1
fi
# Translation units the native build compiles (the fuzz target needs clang's
# fuzzer flags and the Windows-only files the mingw headers; they are
# checked through the headers they share with the rest).
mapfile -t units < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
root = os.getcwd() + "/"
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and "/build/" not in path[len(root) - 1:] and path not in seen:
        seen.add(path)
        print(path)
PY
)
echo "style: clang-tidy on ${#units[@]} translation units"
report=$(mktemp)
trap 'rm -f "$report"' EXIT
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$report" 2>/dev/null || true
if grep -q -E '(warning|error):' "$report"; then
  cat "$report"
  echo "style: clang-tidy findings above" >&2
  exit 1
fi
echo "style: clean"
