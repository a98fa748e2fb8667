#!/usr/bin/env bash
# Builds and runs every test: the unit, headless and end-to-end tests of the
# program build and of a build for a second game, the unit and headless tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, each libFuzzer target for a bounded time, the
# 64- and 32-bit Windows builds with their tests under Wine (the 32-bit ones
# where 32-bit Wine runs), and the packages of a second game made with
# tools/new-game.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${MC_FUZZ_SECONDS:-20}

echo "== program build and its tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMC_TESTS=ON -DMC_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== a second game's build and its tests"
# The program built for another game folder (its own name, title, keyword and
# links, on the demo server) passes its own suite: the unit and headless tests
# take the demo game's resources, the end-to-end ones the values of the game
# the build serves.
game=build-game2/game
rm -rf "$game"
mkdir -p build-game2
tools/new-game "$game" --name Ember --title "Ember Frost" --url http://127.0.0.1:8077/client --keyword "/game?" \
  --official-site http://127.0.0.1:8077 --forum http://127.0.0.1:8077/forum/ --recharge http://localhost:8077/pay \
  --support "http://127.0.0.1:8077/chat?room=ember" >/dev/null
cmake -S . -B build-game2 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMC_TESTS=ON -DMC_BENCH=OFF \
  -DMC_RES_DIR="$PWD/$game" >/dev/null
cmake --build build-game2 -j "$jobs"
ctest --test-dir build-game2 --output-on-failure -j "$jobs" --timeout 600

echo "== sanitizer build (address, undefined behaviour)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMC_SANITIZE=ON -DMC_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests headless_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|headless' --timeout 600

echo "== fuzz targets, ${fuzz_seconds}s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMC_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
for f in build-fuzz/tests/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=""
  echo "-- $name"
  "$f" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" $seeds 2>&1 | tail -n 3
done
echo "== Windows builds (64- and 32-bit) and their tests under Wine"
tools/build-windows.sh "$PWD/build/tools" "$jobs"
ctest --test-dir build-windows --output-on-failure --timeout 900
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  ctest --test-dir build-windows-i686 --output-on-failure --timeout 900
else
  echo "-- 32-bit Wine cannot run on this machine: the 32-bit build is built, its tests are not run"
fi

echo "== packages of a second game: Debian package, Windows installer, portable zip"
/usr/bin/python3 tests/package/package_e2e.py

echo "== all tests passed"
