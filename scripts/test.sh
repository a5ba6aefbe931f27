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
# A test program that fails is run once more: Wine on a loaded machine now and then loses a start
# of a program. Both runs are printed, so a test that fails only sometimes still shows.
ctest --output-on-failure --repeat until-pass:2 -j "$jobs" "$@"
