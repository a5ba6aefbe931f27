#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing: packages, the Wine prefix, a display of its
# own and a warm wineserver. Source it (". scripts/setup.sh") so that DISPLAY and the Wine variables
# stay set; a ready machine takes seconds. It stops the Xvfb that it started when the sourcing shell
# exits.

zant_packages=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth cmake googletest libz-mingw-w64-dev fp-utils procps)

zant_missing=()
for p in "${zant_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || zant_missing+=("$p")
done
if [ ${#zant_missing[@]} -gt 0 ]; then
  echo "setup: installing ${zant_missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${zant_missing[@]}" >/dev/null
fi

# Tests depend on what Wine takes from the host: fix the time zone, the locale and so the code page.
export TZ=UTC
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-zant}"
export WINEARCH=win64
# No Mono or Gecko install prompts: they would wait for a click under Xvfb.
export WINEDLLOVERRIDES="mscoree,mshtml="

# What setup starts ends with the sourcing shell.
zant_cleanup() {
  [ -n "${ZANT_DESKTOP_KEEPER:-}" ] && kill "$ZANT_DESKTOP_KEEPER" 2>/dev/null
  [ -n "${ZANT_XVFB_PID:-}" ] && kill "$ZANT_XVFB_PID" 2>/dev/null
  true
}
trap zant_cleanup EXIT

# The windows of the tests go to a display of their own, whatever DISPLAY was: screen pictures
# would read the person's screen and key presses would go to it. Xvfb takes a free display number
# itself and writes it out once it takes connections, so runs side by side never share one. It
# comes first: creating the prefix shows windows too. Only the program's start script keeps the
# person's display, by ZANT_KEEP_DISPLAY=1.
if [ "${ZANT_KEEP_DISPLAY:-}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
  zant_display="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$zant_display" >/dev/null 2>&1 &
  ZANT_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$zant_display" ] && break
    kill -0 "$ZANT_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  zant_display_number="$(tr -dc 0-9 <"$zant_display")"
  rm -f "$zant_display"
  if [ -z "$zant_display_number" ]; then
    echo "setup: Xvfb did not start" >&2
    return 1 2>/dev/null || exit 1
  fi
  export DISPLAY=":$zant_display_number"
  # A Wine server of this prefix still running belongs to an earlier display, which may be gone:
  # its programs would then see a 640 x 480 screen. Runs side by side need prefixes of their own.
  [ -f "$WINEPREFIX/system.reg" ] && { wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; }
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# A crashing test program ends at once instead of starting winedbg, which can keep the test runner
# waiting on its output pipe: the debugger named here does not exist.
if [ ! -f "$WINEPREFIX/.zant-no-debugger" ]; then
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
    /d zant-no-debugger.exe /f >/dev/null 2>&1 </dev/null || true
  touch "$WINEPREFIX/.zant-no-debugger"
fi

# Keeps Wine warm between test programs (it goes by itself five minutes after its last client) and
# starts Wine's own services with no terminal or pipe attached: a service started by a test program
# would inherit its output pipe and keep the test runner waiting for it. Call it right before the
# programs run, not before a long build, or the server may have gone again.
# The desktop process is one of them: the first test program to open a window would start it, and
# the runner then waited for that test until the whole run was over.
zant_wine_warm() {
  wineserver -p300 >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  if ! zant_desktop_running; then
    (wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
    for _ in $(seq 1 50); do
      zant_desktop_running && break
      sleep 0.1
    done
    sleep 1
  fi
  zant_desktop_keep
}

# Wine ends the desktop process a second after the last program on the desktop has gone, and the
# next program to open a window starts it again with that program's standard error: the test
# runner then waits for the test that did so until the desktop ends, often till the run is over.
# A second without a test program on the desktop comes now and then in a run, so one Wine process
# stays on it for as long as the sourcing shell: cmd.exe (it loads user32, which joins the desktop)
# waiting for a command line on a pipe that nobody writes to.
zant_desktop_keep() {
  [ -n "${ZANT_DESKTOP_KEEPER:-}" ] && kill -0 "$ZANT_DESKTOP_KEEPER" 2>/dev/null && return 0
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo" || return 0
  wine cmd.exe <"$fifo" >/dev/null 2>&1 &
  ZANT_DESKTOP_KEEPER=$!
  exec {ZANT_DESKTOP_PIPE}>"$fifo"
  rm -f "$fifo"
}

# Whether this prefix's own desktop process runs; other prefixes on the machine may run theirs.
# Wine shows a program's Windows path as its command line, and a Wine process keeps the WINEPREFIX
# it was started with in its environment.
zant_desktop_running() {
  local pid prefix own
  own="$(readlink -f "$WINEPREFIX")"
  for pid in $(pgrep -if '^c:\\windows\\system32\\explorer\.exe /desktop'); do
    prefix="$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p')"
    [ -n "$prefix" ] && [ "$(readlink -f "$prefix")" = "$own" ] && return 0
  done
  return 1
}
zant_wine_warm
