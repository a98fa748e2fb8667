#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh, disposable prefix and home,
# and answers its exit code. A watchdog ends it after MC_WINE_TIMEOUT seconds
# (default 300).
#
#   tests/windows/wine_run.sh program.exe [arguments...]
set -uo pipefail
scratch=$(mktemp -d /tmp/mc-wine.XXXXXX)
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
# No Mono and no Gecko: nothing asks to download them.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$HOME"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
wine wineboot -i >/dev/null 2>&1
wineserver -w
timeout --kill-after=10 "${MC_WINE_TIMEOUT:-300}" wine "$@"
