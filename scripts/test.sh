#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=setup.sh
. "$here/scripts/setup.sh"

build="${ZANT_BUILD_DIR:-$here/build}"
jobs="${ZANT_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"
zant_wine_warm
cd "$build"
# Every test runs once: a test that fails only sometimes fails the run. The one thing tried again
# is a start of a test program that Wine failed to make (scripts/run-test-program); those are
# listed right above CTest's closing line, which stays the last summary line.
export ZANT_RESTART_LOG="$build/Testing/wine-restarts.log"
mkdir -p "$build/Testing"
: >"$ZANT_RESTART_LOG"
ctest --output-on-failure -j "$jobs" "$@" | awk -v restarts="$ZANT_RESTART_LOG" '
  /^[0-9]+% tests passed/ {
    while ((getline line < restarts) > 0) {
      if (!n++) print "Test programs that Wine did not start at first, started again:"
      print "  " line
    }
  }
  { print; fflush() }'
