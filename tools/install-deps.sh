#!/usr/bin/env bash
# Installs the Debian packages one command needs, when missing:
#
#   tools/install-deps.sh run       building and running the launcher (make run)
#   tools/install-deps.sh package   and making a game's packages (make package)
#   tools/install-deps.sh test      and every test and benchmark (make test);
#                                   also what it installs without a group
#   tools/install-deps.sh --list GROUP   prints the packages of GROUP instead
#
# Each group holds the ones before it.
set -euo pipefail

run=(cmake ninja-build g++ pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libstb-dev zlib1g-dev
     # the demo game's server; CJK glyphs for the launcher's texts; xdg-open for its links
     python3 fonts-noto-cjk xdg-utils
     # make run without a display walks through the launcher on Xvfb and takes screenshots
     xvfb xauth xdotool x11-utils imagemagick)
package=("${run[@]}"
         # the Debian package: dependencies, checks, icons
         dpkg-dev lintian
         # the Windows launcher, its installer and zip
         g++-mingw-w64-x86-64 libz-mingw-w64-dev nsis)
test=("${package[@]}"
      clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
      openbox wmctrl trayer desktop-file-utils
      # the Windows build's tests under Wine
      googletest wine wine64
      # the browsers bench/startup_memory.py measures beside the launcher
      surf chromium)

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
case "${1:-test}" in
  run) pkgs=("${run[@]}") ;;
  package) pkgs=("${package[@]}") ;;
  test) pkgs=("${test[@]}") ;;
  *) echo "usage: $0 [--list] run|package|test" >&2; exit 2 ;;
esac
if [ $list -eq 1 ]; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
