#!/usr/bin/env bash
# Builds and runs every suite CI runs (CI adds only the Debian package, the
# fuzzing and the format check).
# Usage: scripts/test.sh [layers|core|debug|asan|release|windows]...   (default: all, in this order)
#   layers   the layer check over the sources, and its self-test
#   core     the Qt-free libraries and their tests alone, configured with Qt off
#   debug    everything and its tests; then the layer check over the links
#   asan     the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   release  the release build, the benchmarks included (they run by hand)
#   windows  the mingw preset (MinGW-w64 over Qt cross-built at set-up: the
#            Windows program and its installer) built and its tests run under
#            Wine; they compare with the Linux program, so the Linux program
#            and the tools they need are built in the debug build first
# The login and role tests of debug and asan need a Firebird server: as root
# this starts one on 127.0.0.1 for the run and stops it after (one already
# running is used and left running); TW_FB_SERVER names another. Without
# either they are skipped, and said to be.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(layers core debug asan release windows)
export QT_QPA_PLATFORM=offscreen

server=scripts/db/firebird-server.sh
start_server() {
  if [ -n "${TW_FB_SERVER:-}" ]; then
    echo "== Firebird server: $TW_FB_SERVER (TW_FB_SERVER)"
    return
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "test.sh: not root, so no Firebird server: the login and role tests are skipped (set TW_FB_SERVER for one)" >&2
    return
  fi
  local pid=/tmp/tarnwick-firebird/firebird.pid
  if [ -f "$pid" ] && kill -0 "$(cat "$pid")" 2>/dev/null; then
    echo "== Firebird server: already running, left running"
  else
    echo "== Firebird server on 127.0.0.1, for this run"
    bash "$server" start >/dev/null
    trap 'bash "$server" stop >/dev/null || true' EXIT
  fi
  export TW_FB_SERVER=127.0.0.1
}

build_and_test() {
  echo "== $1 build"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$(nproc)"
  echo "== $1 tests"
  ctest --preset "$1"
}

for s in "${stages[@]}"; do
  case $s in
    debug | asan) start_server ;;
  esac
done

for s in "${stages[@]}"; do
  case $s in
    layers)
      echo "== layers: what each folder of src/ includes, and the check's self-test"
      bash scripts/check-layers.sh
      bash scripts/check-layers.sh --self-test ;;
    core | asan) build_and_test "$s" ;;
    debug)
      build_and_test debug
      echo "== layers: what each library links"
      bash scripts/check-layers.sh build/debug ;;
    release)
      echo "== release build"
      cmake --preset release >/dev/null
      cmake --build --preset release -j"$(nproc)" ;;
    windows)
      echo "== windows build (mingw preset) and tests under Wine"
      deps=${TW_MINGW_DEPS:-/opt/tarnwick/mingw-w64}
      for lib in libzip pugixml qt6-base; do
        if [ ! -f "$deps/.stamp-$lib" ]; then
          echo "test.sh: no MinGW build of $lib in $deps; run scripts/setup.sh (or scripts/mingw-deps.sh) as root" >&2
          exit 1
        fi
      done
      cmake --preset debug >/dev/null
      cmake --build --preset debug -j"$(nproc)" --target tarnwick tw_makeplan editor_plan_tool
      build_and_test mingw ;;
    *)
      echo "usage: scripts/test.sh [layers|core|debug|asan|release|windows]..." >&2
      exit 2 ;;
  esac
done
echo "test.sh: every suite asked for passed: ${stages[*]}"
