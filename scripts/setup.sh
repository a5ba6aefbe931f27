#!/usr/bin/env bash
# Prepares a Debian machine for building and testing: packages, the Wine prefix, a display and a warm
# wineserver. Source it (". scripts/setup.sh") so that DISPLAY and the Wine variables stay set; a ready
# machine takes seconds. It stops only the Xvfb that it started itself, when the sourcing shell exits.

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

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
      ZANT_XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      trap 'kill "$ZANT_XVFB_PID" 2>/dev/null || true' EXIT
      break
    fi
  done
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
  if [ -n "${DISPLAY:-}" ] && ! pgrep -f 'explorer.exe /desktop' >/dev/null 2>&1; then
    (wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
    for _ in $(seq 1 50); do
      pgrep -f 'explorer.exe /desktop' >/dev/null 2>&1 && break
      sleep 0.1
    done
    sleep 1
  fi
}
zant_wine_warm
