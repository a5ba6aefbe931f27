#!/usr/bin/env bash
# Runs a test program in a Wine prefix of its own, so the program it starts keeps its settings
# (zant.ini in the user's local application data) apart from every other test and from the user.
# The new prefix shares the read-mostly Windows folders of the current one and has its own
# registry and user folders; it is removed afterwards with the Wine server that ran in it.
#   own_prefix.sh TEST.exe [ARGS...]
set -euo pipefail
base="${WINEPREFIX:-$HOME/.wine-zant}"
[ -f "$base/system.reg" ] || { echo "own_prefix: no Wine prefix at $base" >&2; exit 1; }
own="$(mktemp -d /tmp/zant-prefix.XXXXXX)"
cleanup() {
  WINEPREFIX="$own" wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX="$own" wineserver -w >/dev/null 2>&1 || true
  rm -rf "$own"
}
trap cleanup EXIT
cp -a "$base"/*.reg "$own"/
[ -f "$base/.update-timestamp" ] && cp -a "$base/.update-timestamp" "$own"/
mkdir -p "$own/dosdevices" "$own/drive_c"
ln -s ../drive_c "$own/dosdevices/c:"
ln -s / "$own/dosdevices/z:"
for d in "$base"/drive_c/*; do
  name="$(basename "$d")"
  case "$name" in
    users|ProgramData) cp -a "$d" "$own/drive_c/" ;;
    *) ln -s "$d" "$own/drive_c/$name" ;;
  esac
done
export WINEPREFIX="$own"
wine "$@" </dev/null
