#!/usr/bin/env bash
# Wine for the MinGW build, in a prefix of its build folder.
#   start       makes the prefix (once) and starts a persistent wineserver
#   stop        ends it and every Wine process
#   run PROG..  start, run one program with its own output, stop; its exit code
# WINEPREFIX and the other settings come from the caller's environment. Wine's
# daemons get /dev/null for their output: they would otherwise hold the
# caller's pipes (ctest's, ninja's) open long after the program ended.
set -euo pipefail
: "${WINEPREFIX:?}"
start() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 </dev/null
    # Without waiting for the prefix to settle, the first COM calls fail
    # after seconds (0x800706BA).
    timeout 120 wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
  # Wine's own faces (Tahoma for the dialogs, as on Windows; Debian's
  # fonts-wine): Qt's DirectWrite font database finds only what is in the
  # prefix's Fonts folder, and would draw every dialog in a serif face.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -d /usr/share/wine/fonts ] && [ ! -f "$fonts/tahoma.ttf" ]; then
    mkdir -p "$fonts"
    cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Wine's own services start with the first program and live as long as
  # the server: start them here, away from the caller's pipes too.
  timeout 120 wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
}
case "${1:-}" in
  start) start ;;
  stop) stop ;;
  run)
    shift
    start
    rc=0
    wine "$@" || rc=$?
    stop
    exit $rc
    ;;
  *)
    echo "usage: wine.sh start|stop|run PROGRAM [ARGUMENTS]" >&2
    exit 2
    ;;
esac
