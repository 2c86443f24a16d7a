#!/usr/bin/env bash
# Makes the Debian package from the release build:
# build/release/tarnwick_<version>_<arch>.deb (the program, the stencil, the
# manual page; dependencies from the libraries the program links).
# Usage: scripts/package.sh [--check]
#   --check (as root): also installs the package on this machine, runs the
#   installed program on a copy of a sample drawing and on a made plan, and
#   removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
check=0
case ${1:-} in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac

cmake --preset release >/dev/null
# Only what the package holds (and the plan tool for the check): installing
# does not build everything else first.
cmake --build --preset release --target tarnwick tw_stencil_file tw_manpage tw_makeplan -j"$(nproc)" >/dev/null
(cd build/release && rm -f tarnwick_*.deb && cpack -G DEB >/dev/null)
debs=(build/release/tarnwick_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: no package was made" >&2; exit 1; }
deb=${debs[0]}
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/tarnwick ./usr/share/tarnwick/Tarnwick.vssx ./usr/share/man/man1/tarnwick.1.gz; do
  grep -q " $f\$" <<<"$contents" || { echo "package.sh: $f is not in the package" >&2; exit 1; }
done
[ $check = 1 ] || exit 0

echo "== installing it"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$root/$deb" >/dev/null
work=$(mktemp -d)
trap 'cd "$root"; rm -rf "$work"; apt-get remove -y -qq tarnwick >/dev/null || true' EXIT
installed=/usr/bin/tarnwick
[ -x "$installed" ] || { echo "package.sh: $installed was not installed" >&2; exit 1; }
cd "$work"
echo "== $installed --version"
"$installed" --version
echo "== $installed 2 on a copy of a sample drawing"
cp "$root/tests/samples/dh__test4_connectors.vsdx" sample.vsdx
chmod u+w sample.vsdx
env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --drawing sample.vsdx 2
"$installed" --drawing sample.vsdx --list >/dev/null
echo "== $installed 2 on a plan of events"
makeplan=$(find "$root/build/release" -name tw_makeplan -type f -perm -u+x | head -n1)
"$makeplan" plan.vsdx
env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --drawing plan.vsdx 2
listing=$("$installed" --drawing plan.vsdx --list)
grep -q $'\tP1\t' <<<"$listing" || { echo "package.sh: the installed program did not renumber the plan:" >&2; echo "$listing" >&2; exit 1; }
echo "package.sh: the installed package works"
