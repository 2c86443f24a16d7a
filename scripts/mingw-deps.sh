#!/usr/bin/env bash
# Builds the libraries of the Windows program for the MinGW-w64 build.
# Debian packages zlib for MinGW (libz-mingw-w64-dev) but not libzip,
# pugixml or Qt, so their Debian source packages are fetched with apt (at
# set-up, never at build time) and cross-built as static libraries into one
# folder that the mingw toolchain file searches: libzip and pugixml, and of
# Qt 6 the base module (Core, Gui, Widgets, the windows platform plugin and
# the Windows styles), with Debian's own Qt 6 as the host tools.
# Usage: scripts/mingw-deps.sh [PREFIX]   (default: $TW_MINGW_DEPS or
# /opt/tarnwick/mingw-w64). Each library is built again only when its source
# version or its recipe below changed: Qt takes a quarter of an hour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:-${TW_MINGW_DEPS:-/opt/tarnwick/mingw-w64}}
toolchain="$here/../cmake/toolchains/mingw-w64.cmake"
triple=x86_64-w64-mingw32
# Debian's own Qt 6 (same version): the host tools of the cross build (moc, rcc, uic).
host_qt=/usr/lib/x86_64-linux-gnu/cmake

work=$(mktemp -d /tmp/tw-mingw-deps.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev --no-warn-unused-cli)

# One recipe per source package: configure, build and install from src-NAME.
build_pugixml() {
  cmake -S src-pugixml -B build-pugixml "${cmake_common[@]}" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build build-pugixml >/dev/null
  cmake --install build-pugixml >/dev/null
  cp build-pugixml/install_manifest.txt "$1"
}

# zlib only: no other compression, no encryption.
build_libzip() {
  cmake -S src-libzip -B build-libzip "${cmake_common[@]}" \
    -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build build-libzip >/dev/null
  cmake --install build-libzip >/dev/null
  cp build-libzip/install_manifest.txt "$1"
}

# Qt's base module, static, with only what the program uses. Its own zlib
# (else the program needs zlib1.dll), no wintab (Debian's tarball lacks its
# source, MinGW its header), no FreeType (the DirectWrite font database
# draws text, and it is only compiled with direct2d, so that stays on), no
# OpenGL (both switches: with the first alone qwindowswindow.cpp does not
# compile). The build tree takes 2 GB; it goes with the temporary folder.
build_qt6-base() {
  cmake -S src-qt6-base -B build-qt6-base "${cmake_common[@]}" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_qt" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_tabletevent=OFF -DFEATURE_system_zlib=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no >build-qt6-base.log 2>&1 ||
    { tail -n 40 build-qt6-base.log >&2; return 1; }
  cmake --build build-qt6-base >>build-qt6-base.log 2>&1 ||
    { grep -B2 -A20 -m3 'FAILED\|error:' build-qt6-base.log >&2; return 1; }
  cmake --install build-qt6-base >/dev/null
  cp build-qt6-base/install_manifest.txt "$1"
}

packages=(pugixml libzip qt6-base)

# A private package index of Debian's source packages: the machine's own apt
# configuration stays as it is.
sources=$(grep -h -E '^(URIs|Suites|Components|Signed-By):' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
  awk '/^URIs:/ && n++ {exit} {print}')
if [ -z "$sources" ]; then
  sources=$'URIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg'
fi
printf 'Types: deb-src\n%s\n' "$sources" >"$work/src.sources"
mkdir -p "$work/lists/partial"
apt_opts=(-o "Dir::Etc::SourceList=$work/src.sources" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
apt-get -qq "${apt_opts[@]}" update

# A library is current when its stamp names the same source version and the
# same recipe (the function above, and the toolchain file).
toolchain_hash=$(sha256sum <"$toolchain" | cut -c1-16)
stamp_of() {
  local v
  v=$(apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ {print $2; exit}')
  [ -n "$v" ] || { echo "mingw-deps: no source package $1 in Debian's index" >&2; return 1; }
  echo "$1=$v recipe=$(declare -f "build_$1" | sha256sum | cut -c1-16) toolchain=$toolchain_hash"
}
todo=()
declare -A stamps
mkdir -p "$prefix"
for p in "${packages[@]}"; do
  stamps[$p]=$(stamp_of "$p")
  if [ -f "$prefix/.stamp-$p" ] && [ "$(cat "$prefix/.stamp-$p")" = "${stamps[$p]}" ]; then
    echo "mingw-deps: $p is current (${stamps[$p]})"
  else
    todo+=("$p")
  fi
done

cd "$work"
if [ ${#todo[@]} -gt 0 ]; then
  apt-get -qq "${apt_opts[@]}" source --download-only "${todo[@]}" >/dev/null
fi
for p in "${todo[@]}"; do
  # What an earlier build of this library installed goes first, so that
  # nothing of an older version is left beside the new one.
  rm -f "$prefix/.stamp-$p"
  if [ -f "$prefix/.manifest-$p" ]; then
    xargs -d '\n' rm -f <"$prefix/.manifest-$p"
    rm -f "$prefix/.manifest-$p"
  fi
  dsc=$(ls "${p}"_*.dsc)
  # apt checked the files against the signed index; unpack with Debian's patches.
  dpkg-source --no-check -x "$dsc" "src-$p" >/dev/null
  echo "mingw-deps: building $p ($(date +%T))"
  start=$(date +%s)
  "build_$p" "$prefix/.manifest-$p"
  rm -rf "src-$p" "build-$p"
  echo "${stamps[$p]}" >"$prefix/.stamp-$p"
  echo "mingw-deps: $p installed in $prefix in $(($(date +%s) - start)) s"
done
# The old single stamp of earlier set-ups.
rm -f "$prefix/.tarnwick-deps"
