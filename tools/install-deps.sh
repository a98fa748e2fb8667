#!/usr/bin/env bash
# Installs the Debian packages the launcher, its tests and its benchmarks need,
# when missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
      libgtk-3-dev libwebkit2gtk-4.1-dev libstb-dev zlib1g-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool x11-utils imagemagick openbox wmctrl trayer
      # a private session bus and a StatusNotifierItem tray of the tests' own
      dbus-daemon python3-gi gir1.2-gtk-3.0
      # a compositing manager, for the scenario of a compositing desktop
      picom
      # a Wayland desktop: weston with XWayland, for the scenario of one
      weston xwayland libxtst6
      python3 fonts-noto-cjk
      # the Windows build and its tests under Wine
      g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine64
      # the browsers bench/startup_memory.py measures beside the launcher
      surf chromium)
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
