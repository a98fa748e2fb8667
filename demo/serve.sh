#!/bin/sh
# Starts the demo game server in the foreground; arguments go to server.py
# (--port N, --log FILE). Works from any folder.
here=$(cd "$(dirname "$0")" && pwd)
exec /usr/bin/python3 "$here/server.py" "$@"
