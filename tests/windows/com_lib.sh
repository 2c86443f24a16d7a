# Shared by the COM end-to-end tests and the COM benchmark: paths, the
# test server's registration, starting and stopping it, running the program.
# The caller sets build (MinGW build), server (its server build) and linux
# (the Linux debug build) before sourcing this.
tarnwick=$build/src/app/tarnwick.exe
twctl=$build/tests/windows/twctl.exe
twcom=$build/tests/windows/twcom.exe
twinproc=$server/twinproc.exe.so
wine_sh=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine.sh
makeplan=$linux/src/tools/tw_makeplan
linux_tarnwick=$linux/src/app/tarnwick
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null
  wine reg delete 'HKCR\Visio.Application' /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { echo "Z:${1//\//\\}"; }

# What the test server plays not to know, as an older automation server
# (TW_SERVER_UNKNOWN in its environment).
older_members=_NewEnum,GetFormulasU,SetFormulas,BeginUndoScope,EndUndoScope,ScreenUpdating,GluedShapes,ConnectedShapes

local_clsid='{6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1C01}'
inproc_clsid='{6E9A3C10-5B2D-4C8E-9F41-2A7D0E5B1C02}'

# "Visio.Application" names the local server (over DRAWING when COM starts
# it) or the in-process one.
register() {
  local clsid=$1 drawing=${2:-}
  wine reg add 'HKCR\Visio.Application\CLSID' /ve /d "$clsid" /f >/dev/null 2>&1 || fail "reg add"
  wine reg add "HKCR\\CLSID\\$local_clsid\\LocalServer32" /ve \
    /d "$(winpath "$server/twserver.exe.so") $drawing" /f >/dev/null 2>&1 || fail "reg add"
  wine reg add "HKCR\\CLSID\\$inproc_clsid\\InprocServer32" /ve \
    /d "$(winpath "$server/twserver.dll.so")" /f >/dev/null 2>&1 || fail "reg add"
  wine reg add "HKCR\\CLSID\\$inproc_clsid\\InprocServer32" /v ThreadingModel \
    /d Apartment /f >/dev/null 2>&1 || fail "reg add"
}

# Starts the local server on a drawing and waits until it has registered.
start_server() {
  wine "$server/twserver.exe.so" "$1" >"$work/server.out" 2>"$work/server.err" </dev/null &
  for _ in $(seq 1 300); do
    if grep -q '^ready' "$work/server.out" 2>/dev/null; then
      server_pid=$(awk '/^ready/ {print $2}' "$work/server.out")
      return 0
    fi
    sleep 0.1
  done
  cat "$work/server.err" >&2
  fail "the server did not start"
}

quit_server() {
  timeout 60 wine "$twctl" quit >/dev/null 2>&1 || fail "the server did not quit"
  for _ in $(seq 1 100); do
    grep -q '^quit' "$work/server.out" && { server_pid=; return 0; }
    sleep 0.1
  done
  fail "the server did not end"
}

# Runs tarnwick.exe with a time limit; sets rc, out, err.
run_tarnwick() {
  timeout 120 wine "$tarnwick" "$@" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  [ $rc -ne 124 ] || fail "tarnwick.exe hung"
}

make_plan() {  # make_plan FILE [--grid C R L]
  "$makeplan" "$@" >/dev/null || fail "tw_makeplan $*"
}

page_part() { unzip -p "$1" visio/pages/page1.xml; }
# Every part of a drawing, by name, with a digest of its bytes: what a
# drawing holds, whatever times its zip entries carry.
all_parts() {
  unzip -Z1 "$1" | LC_ALL=C sort | while IFS= read -r n; do
    # unzip reads a name as a pattern: "[Content_Types].xml" needs its brackets escaped.
    printf '%s %s\n' "$(unzip -p "$1" "$(sed 's/[][*?]/\\&/g' <<<"$n")" | sha256sum | cut -c1-16)" "$n"
  done
}

# Runs the Linux program (Qt's minimal platform: no display needed for
# command 2); sets linux_rc, and its output in linux.out and linux.err.
run_linux() {
  [ -x "$linux_tarnwick" ] || fail "no Linux build at $linux (set TW_HOST_BUILD_DIR)"
  mkdir -m 700 -p "$work/xdg"
  XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=minimal timeout 120 "$linux_tarnwick" "$@" \
    >"$work/linux.out" 2>"$work/linux.err" </dev/null
  linux_rc=$?
}

# The exit code and the message of the last run_tarnwick and run_linux agree.
# Files kept apart in $work/linux and $work/windows count as the same file.
same_report() {
  [ "$rc" = "$linux_rc" ] || fail "exit code $rc on Windows, $linux_rc on Linux"
  diff <(sed "s/^tarnwick: //; s|$work/linux/|$work/windows/|g" "$work/linux.err") \
    <(sed 's/^tarnwick: //' "$work/err") ||
    fail "messages differ"
}

# Command 2 by the Linux file mode, over COM, and by the Windows file mode
# on copies of one drawing: the exit codes and messages must be the same, the
# page parts the same, and the two file modes' drawings the same part by part.
compare_renumber() {
  local drawing=$1
  cp "$drawing" "$work/linux.vsdx"
  cp "$drawing" "$work/com.vsdx"
  cp "$drawing" "$work/windows.vsdx"
  run_linux --drawing "$work/linux.vsdx" 2
  register "$local_clsid"
  start_server "$work/com.vsdx"
  run_tarnwick 2
  quit_server
  same_report
  cmp <(page_part "$work/linux.vsdx") <(page_part "$work/com.vsdx") || fail "page parts differ"
  run_tarnwick --drawing "$work/windows.vsdx" 2
  same_report
  diff <(all_parts "$work/linux.vsdx") <(all_parts "$work/windows.vsdx") ||
    fail "the Windows file mode saved another drawing"
  echo "same result: exit code $rc, $(page_part "$work/com.vsdx" | wc -c) bytes of page"
}

