#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh, disposable prefix and home,
# and answers its exit code. The prefix has the program's bitness: a 32-bit
# program runs in a 32-bit prefix. A watchdog ends it after MC_WINE_TIMEOUT
# seconds (default 300). Exits with 77 when this machine cannot run Wine for
# the program (32-bit Wine needs a kernel that runs 32-bit programs).
#
#   tests/windows/wine_run.sh program.exe [arguments...]
set -uo pipefail
# The machine type in the program's PE header.
pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
if [ "$machine" = 014c ]; then
  export WINEARCH=win32 WINELOADER=/usr/lib/wine/wine
else
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
  [ -x "$WINELOADER" ] || WINELOADER=$(command -v wine64 || command -v wine)
fi
"$WINELOADER" --version >/dev/null 2>&1 || { echo "$WINELOADER cannot run on this machine" >&2; exit 77; }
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
"$WINELOADER" wineboot -i >/dev/null 2>&1
wineserver -w
timeout --kill-after=10 "${MC_WINE_TIMEOUT:-300}" "$WINELOADER" "$@"
