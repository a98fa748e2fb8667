#!/usr/bin/env bash
# Runs the launcher against the bundled demo game. On a desktop it simply
# starts; on a machine without a display it runs on a virtual one, writes
# screenshots of what it shows into out/ and prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/microclient}
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -x demo/serve.sh ]; then
  demo/serve.sh &
  server_pid=$!
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec_status=0
  "$exe" || exec_status=$?
  exit $exec_status
fi

echo "No display: running on a virtual display and taking screenshots."
mkdir -p out
exec /usr/bin/python3 tests/e2e/walkthrough.py --exe "$exe" --out out
