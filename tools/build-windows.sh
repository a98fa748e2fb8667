#!/usr/bin/env bash
# Cross-compiles the launcher and its Windows tests for 64-bit Windows into
# build-windows/ and for 32-bit Windows into build-windows-i686/.
#
#   tools/build-windows.sh HOST_TOOLS_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$1
jobs=${2:-$(nproc)}
for target in x86_64:build-windows i686:build-windows-i686; do
  arch=${target%%:*}
  dir=${target#*:}
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" -DMC_HOST_TOOLS="$tools" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "built $dir/microclient.exe"
done
