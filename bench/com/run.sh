#!/usr/bin/env bash
# The COM benchmark under Wine, through the local test server (across
# processes): command 2, the editor's opening reads and the network check on
# a page of 2,000 events and 2,000 connectors, each beside the in-process count of calls,
# which it must equal; then what a member's name look-up costs there.
# Usage: bench/com/run.sh [MINGW_BUILD [LINUX_BUILD]]   (after scripts/test.sh windows)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/mingw}" && pwd)
linux=$(cd "${2:-$root/build/debug}" && pwd)
server=$build/tests/windows/server
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
source "$root/tests/windows/com_lib.sh"
bench=$build/bench/com/com_bench.exe
bash "$wine_sh" start
trap 'cleanup; bash "$wine_sh" stop' EXIT

make_plan "$work/page.vsdx" --grid 50 40 2000
cp "$work/page.vsdx" "$work/inproc.vsdx"
inproc=$(wine "$twinproc" renumber "$work/inproc.vsdx") || fail "in-process renumbering"
inproc_editor=$(wine "$twinproc" open "$work/inproc.vsdx") || fail "in-process editor"
inproc_check=$(wine "$twinproc" check "$work/inproc.vsdx") || fail "in-process check"
register "$local_clsid"
start_server "$work/page.vsdx"
# The check first: the in-process one reads the page as made, unnumbered.
com_check=$(timeout 600 wine "$bench" check) || fail "check over COM"
com=$(timeout 600 wine "$bench" renumber) || fail "renumbering over COM"
com_editor=$(timeout 600 wine "$bench" editor) || fail "editor over COM"
lookups=$(timeout 600 wine "$bench" lookups) || fail "look-ups over COM"
quit_server
echo "$inproc"
echo "$com"
echo "$inproc_editor"
echo "$com_editor"
echo "$inproc_check"
echo "$com_check"
echo "$lookups"
calls() { sed 's/.* calls=\([0-9]*\).*/\1/' <<<"$1"; }
[ "$(calls "$inproc")" = "$(calls "$com")" ] || fail "command 2: calls differ"
[ "$(calls "$inproc_editor")" = "$(calls "$com_editor")" ] || fail "editor: calls differ"
[ "$(calls "$inproc_check")" = "$(calls "$com_check")" ] || fail "check: calls differ"
findings() { sed 's/.* findings=\([0-9]*\).*/\1/' <<<"$1"; }
[ "$(findings "$inproc_check")" = "$(findings "$com_check")" ] || fail "check: findings differ"
