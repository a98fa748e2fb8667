#!/usr/bin/env bash
# Installs the Debian packages one command needs, when missing:
#
#   tools/install-deps.sh run       building and running the launcher (make run)
#   tools/install-deps.sh package   and making a game's packages (make package)
#   tools/install-deps.sh bench     building and running the launcher and the
#                                   benchmarks beside the browsers they measure
#                                   (make bench)
#   tools/install-deps.sh test      and every test and benchmark (make test);
#                                   also what it installs without a group
#   tools/install-deps.sh --list GROUP   prints the packages of GROUP instead
#
# Each group holds run; test holds every other one.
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
bench=("${run[@]}"
       libbenchmark-dev
       # the browsers bench/bench.py measures beside the launcher
       surf chromium)
test=("${package[@]}" "${bench[@]:${#run[@]}}"
      clang libclang-rt-14-dev libgtest-dev libgmock-dev
      openbox wmctrl trayer desktop-file-utils
      # a private session bus and a StatusNotifierItem tray of the tests' own
      dbus-daemon python3-gi gir1.2-gtk-3.0
      # a compositing manager, for the scenario of a compositing desktop
      picom
      # a Wayland desktop: weston with XWayland, for the scenario of one
      weston xwayland libxtst6
      # the 32-bit Windows build, and the Windows builds' tests under Wine
      g++-mingw-w64-i686 googletest wine wine64)

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
group=${1:-test}
case "$group" in
  run) pkgs=("${run[@]}") ;;
  package) pkgs=("${package[@]}") ;;
  bench) pkgs=("${bench[@]}") ;;
  test) pkgs=("${test[@]}") ;;
  *) echo "usage: $0 [--list] run|package|bench|test" >&2; exit 2 ;;
esac
if [ $list -eq 1 ]; then
  printf '%s\n' "${pkgs[@]}"
  exit 0
fi

apt_options=(-o DPkg::Lock::Timeout=900)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Whether the kernel runs 32-bit x86 programs: a 93-byte i386 program that
# only exits with 0. Some 64-bit kernels have that switched off; there 32-bit
# Wine cannot start, and installing it would only make Debian's `wine` prefer
# a loader that fails.
runs_32bit_programs() {
  local probe
  probe=$(mktemp)
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'\
'\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00'\
'\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' > "$probe"
  chmod +x "$probe"
  local ok=1
  "$probe" 2>/dev/null && ok=0
  rm -f "$probe"
  return $ok
}

# 32-bit Wine for the tests of the 32-bit build, from Debian's i386
# architecture, where the machine can run it.
multiarch=()
if [ "$group" = test ] && [ "$(dpkg --print-architecture)" = amd64 ] && runs_32bit_programs; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  multiarch=(wine32:i386)
fi

missing=()
for p in "${pkgs[@]}" "${multiarch[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq "${apt_options[@]}"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${apt_options[@]}" "${missing[@]}"
