#!/usr/bin/env bash
# Builds and runs every test: the debug build, then the ASan+UBSan build.
# Usage: scripts/test.sh [debug|asan|core|windows]...   (default: debug and asan)
# core: the Qt-free libraries and their tests alone, configured with Qt off.
# windows: the mingw preset (MinGW-w64 over Qt cross-built at set-up: the
# Windows program and its installer) built and its tests run under Wine;
# they compare with the Linux program, so the Linux program and the tools
# they need are built in the debug build first.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(debug asan)
export QT_QPA_PLATFORM=offscreen
for p in "${presets[@]}"; do
  if [ "$p" = windows ]; then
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
    cmake --preset mingw >/dev/null
    cmake --build --preset mingw -j"$(nproc)"
    ctest --preset mingw
    continue
  fi
  echo "== $p build"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j"$(nproc)"
  echo "== $p tests"
  ctest --preset "$p"
done
