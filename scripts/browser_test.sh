#!/usr/bin/env bash
# The replay page's browser test: installs Debian's chromium (and node with
# npm) when missing, builds the native arena in BUILD_DIR (default
# build/browser) with IA_BROWSER_TESTS=ON and runs the test, which fetches
# playwright-core from npm's registry (no browser download) and drives
# /usr/bin/chromium headless. The screenshots land in
# BUILD_DIR/arena/tests/browser/out/.
#   scripts/browser_test.sh [BUILD_DIR]
# Given an existing native build (the test command passes build/native), the
# arena already built there is used, and the option is turned off again
# afterwards, so that its ctest keeps needing no network.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "browser test: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 18 ]; then
  echo "browser test: node $(node --version) is too old, playwright-core needs node 18 or later" >&2
  exit 1
fi

build=${1:-build/browser}
restore=""
[ $# -gt 0 ] && restore=1
cmake --preset native -B "$build" -DIA_BROWSER_TESTS=ON >/dev/null
[ -z "$restore" ] || trap 'cmake -B "$build" -DIA_BROWSER_TESTS=OFF >/dev/null' EXIT
cmake --build "$build" -j2 --target arena
ctest --test-dir "$build" -R '^arena_browser_' --output-on-failure
echo "browser test: screenshots in $build/arena/tests/browser/out/"
