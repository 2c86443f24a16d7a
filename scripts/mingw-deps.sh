#!/usr/bin/env bash
# Builds the drawing-file libraries for the MinGW-w64 build: Debian packages
# zlib for MinGW (libz-mingw-w64-dev) but not libzip or pugixml, so their
# Debian source packages are fetched with apt (at set-up, never at build time)
# and cross-built as static libraries into one folder that the mingw
# toolchain file searches.
# Usage: scripts/mingw-deps.sh [PREFIX]   (default: $TW_MINGW_DEPS or
# /opt/tarnwick/mingw-w64). Does nothing when PREFIX already holds this
# script's build of the same source versions.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${1:-${TW_MINGW_DEPS:-/opt/tarnwick/mingw-w64}}
packages=(libzip pugixml)
toolchain="$here/../cmake/toolchains/mingw-w64.cmake"
triple=x86_64-w64-mingw32

work=$(mktemp -d /tmp/tw-mingw-deps.XXXXXX)
trap 'rm -rf "$work"' EXIT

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

# The versions decide whether the folder is current.
stamp="$(sha256sum <"$0" | cut -c1-16)"
for p in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$p" | awk '/^Version:/ {print $2; exit}')
  stamp+=" $p=$v"
done
if [ -f "$prefix/.tarnwick-deps" ] && [ "$(cat "$prefix/.tarnwick-deps")" = "$stamp" ]; then
  echo "mingw-deps: $prefix is current ($stamp)"
  exit 0
fi

cd "$work"
apt-get -qq "${apt_opts[@]}" source --download-only "${packages[@]}" >/dev/null
for p in "${packages[@]}"; do
  dsc=$(ls "${p}"_*.dsc)
  # apt checked the files against the signed index; unpack with Debian's patches.
  dpkg-source --no-check -x "$dsc" "src-$p" >/dev/null
done

rm -rf "$prefix"
mkdir -p "$prefix"
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev --no-warn-unused-cli)

echo "mingw-deps: pugixml"
cmake -S src-pugixml -B build-pugixml "${cmake_common[@]}" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
cmake --build build-pugixml >/dev/null
cmake --install build-pugixml >/dev/null

echo "mingw-deps: libzip (zlib only: no other compression, no encryption)"
cmake -S src-libzip -B build-libzip "${cmake_common[@]}" \
  -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
cmake --build build-libzip >/dev/null
cmake --install build-libzip >/dev/null

echo "$stamp" >"$prefix/.tarnwick-deps"
echo "mingw-deps: installed in $prefix ($stamp)"
