#!/usr/bin/env bash
# The tests' Wine: "start" makes the prefix (once per build folder) and
# starts a persistent wineserver; "stop" ends it and every Wine process.
# WINEPREFIX and the other settings come from the test's environment.
set -euo pipefail
: "${WINEPREFIX:?}"
case "${1:-}" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null
      # Without waiting for the prefix to settle, the first COM calls fail
      # after seconds (0x800706BA).
      timeout 120 wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # Persistent, with its output away from ctest's pipes.
    wineserver -p </dev/null >/dev/null 2>&1 || true
    # Wine's own services start with the first program and live as long as
    # the server: start them here, away from the tests' pipes too.
    timeout 120 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine.sh start|stop" >&2
    exit 2
    ;;
esac
