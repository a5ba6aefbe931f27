#!/usr/bin/env bash
# Starts the program: installs what is missing, builds zant.exe and runs it under Wine on the
# current display, or on a display of its own (Xvfb) when there is none.
#   bash scripts/run.sh                      run until the window is closed
#   bash scripts/run.sh --screenshot FILE    also save a PNG of the screen a few seconds after the
#                                            start, then end the program (for headless machines)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shot=""
delay="${ZANT_SCREENSHOT_DELAY:-6}"
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) shot="${2:?--screenshot needs a file name}"; shift 2 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$shot" ] && case "$shot" in /*) ;; *) shot="$PWD/$shot" ;; esac

had_display="${DISPLAY:-}"
# The program, unlike the tests, goes to the person's display when there is one, and has a Wine
# prefix of its own: a Wine kept warm by a test run holds the screen size of that run's display.
export ZANT_KEEP_DISPLAY=1
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-zant-run}"
# shellcheck source=setup.sh
. "$here/scripts/setup.sh"
if [ -z "$had_display" ]; then
  echo "run.sh: no display found; the program runs on the virtual display $DISPLAY (Xvfb)."
  [ -z "$shot" ] && echo "run.sh: nothing can be seen there; use --screenshot FILE to get a picture."
fi
if [ -n "$shot" ] && ! command -v import >/dev/null; then
  echo "run.sh: installing imagemagick for the screenshot"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi

build="${ZANT_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${ZANT_JOBS:-$(nproc)}" --target zant zant_help
echo "run.sh: starting $build/zant.exe"
zant_wine_warm
wine "$build/zant.exe" </dev/null &
pid=$!
if [ -n "$shot" ]; then
  sleep "$delay"
  import -window root "$shot"
  echo "run.sh: screenshot saved to $shot"
  kill "$pid" 2>/dev/null || true
fi
wait "$pid" || true
