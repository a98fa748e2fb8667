#!/usr/bin/env bash
# Runs the launcher against the bundled demo game. On a desktop it starts the
# demo game's server and the launcher; on a machine without a display it
# walks through the launcher on a virtual display, writes a screenshot of
# each stage into out/ and prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/microclient}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  demo/serve.sh --port 8077 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
  status=0
  "$exe" || status=$?
  exit $status
fi

echo "No display: walking through the launcher on a virtual display."
exec /usr/bin/python3 tests/e2e/walkthrough.py --exe "$exe" --out out
