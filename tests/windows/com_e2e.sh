#!/usr/bin/env bash
# One end-to-end case of the program over COM under Wine, against the test
# server that serves the in-process drawing application.
# Usage: com_e2e.sh CASE MINGW_BUILD SERVER_BUILD LINUX_BUILD
set -uo pipefail
case_name=$1 build=$2 server=$3 linux=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/com_lib.sh"

[ -x "$makeplan" ] || fail "no tw_makeplan at $makeplan (set TW_HOST_BUILD_DIR)"
make_plan "$work/plan.vsdx"

# The scripted editor run on copies of one page, in-process and over COM;
# their transcripts in inproc.out and com.out, the page parts the same.
editor_runs() {
  make_plan "$work/grid.vsdx" --grid 6 5 40
  cp "$work/grid.vsdx" "$work/inproc.vsdx"
  cp "$work/grid.vsdx" "$work/com.vsdx"
  timeout 120 wine "$twinproc" editor "$work/inproc.vsdx" 3 >"$work/inproc.out" ||
    fail "in-process run"
  register "$local_clsid"
  start_server "$work/com.vsdx"
  timeout 120 wine "$twcom" editor 3 >"$work/com.out" || fail "run over COM"
  quit_server
  cmp <(page_part "$work/inproc.vsdx") <(page_part "$work/com.vsdx") || fail "page parts differ"
}

# --check by the Linux file mode, over COM and by the Windows file mode on
# copies of one drawing: the same lines, the same exit code, the same
# messages; the drawing the server saves is the one it was given.
compare_check() {
  local drawing=$1
  shift
  cp "$drawing" "$work/linux.vsdx"
  cp "$drawing" "$work/com.vsdx"
  cp "$drawing" "$work/windows.vsdx"
  run_linux --drawing "$work/linux.vsdx" --check "$@"
  register "$local_clsid"
  start_server "$work/com.vsdx"
  run_tarnwick --check "$@"
  quit_server
  same_report
  cmp "$work/linux.out" "$work/out" || { diff "$work/linux.out" "$work/out" | head; fail "the lines differ over COM"; }
  cmp <(page_part "$drawing") <(page_part "$work/com.vsdx") || fail "the check changed the drawing"
  run_tarnwick --drawing "$work/windows.vsdx" --check "$@"
  same_report
  cmp "$work/linux.out" "$work/out" || fail "the lines differ in the Windows file mode"
  cmp "$drawing" "$work/windows.vsdx" || fail "the Windows file mode changed the drawing"
  echo "same result: exit code $rc, $(wc -l <"$work/out") findings"
}
plan_tool=$linux/tests/editor/editor_plan_tool

case $case_name in
  check)
    # A page with a finding of every kind, a large one, one with IDs past 16 bits.
    [ -x "$plan_tool" ] || fail "no editor_plan_tool at $plan_tool (set TW_HOST_BUILD_DIR)"
    "$plan_tool" check "$work/check.vsdx" >/dev/null || fail "no check page"
    compare_check "$work/check.vsdx" --today 2026-03-10
    [ $rc -eq 2 ] || fail "findings: exit code $rc"
    [ "$(cut -f1 "$work/out" | sort -u | tr '\n' ' ')" = "connector late loop number order unreadable " ] ||
      fail "not every kind: $(cut -f1 "$work/out" | sort -u)"
    make_plan "$work/random.vsdx" --grid 30 20 600
    compare_check "$work/random.vsdx" --today 2027-03-01
    [ $rc -eq 2 ] || fail "exit code $rc"
    make_plan "$work/small.vsdx" --grid 10 10 80
    python3 "$here/bad_position.py" big-ids "$work/small.vsdx" "$work/big.vsdx" || fail "no page"
    compare_check "$work/big.vsdx" --today 2027-01-01
    # A page in order: nothing printed, exit code 0.
    "$plan_tool" make "$work/clean.vsdx" >/dev/null || fail "no clean page"
    compare_check "$work/clean.vsdx" --today 2026-01-01
    [ $rc -eq 0 ] && [ ! -s "$work/out" ] || fail "a page in order: exit code $rc"
    ;;
  check_old_server)
    # A server without GluedShapes or the batched members: the same lines.
    [ -x "$plan_tool" ] || fail "no editor_plan_tool at $plan_tool (set TW_HOST_BUILD_DIR)"
    "$plan_tool" check "$work/check.vsdx" >/dev/null || fail "no check page"
    TW_SERVER_UNKNOWN=$older_members compare_check "$work/check.vsdx" --today 2026-03-10
    make_plan "$work/random.vsdx" --grid 10 10 100
    TW_SERVER_UNKNOWN=$older_members compare_check "$work/random.vsdx" --today 2027-03-01
    ;;
  editor)
    # The same scripted run in-process and over COM: the same transcript,
    # the same number of calls, the same drawing.
    editor_runs
    diff "$work/inproc.out" "$work/com.out" || fail "the runs differ"
    tail -n 1 "$work/com.out"
    ;;
  editor_old_server)
    # An older server that knows none of the batched members: the same
    # transcript and drawing, by calls of their own.
    TW_SERVER_UNKNOWN=$older_members editor_runs
    diff <(sed '$d' "$work/inproc.out") <(sed '$d' "$work/com.out") || fail "the runs differ"
    echo "batched: $(tail -n 1 "$work/inproc.out"); older server: $(tail -n 1 "$work/com.out")"
    ;;
  attach)
    cp "$work/plan.vsdx" "$work/before.vsdx"
    register "$local_clsid"
    start_server "$work/plan.vsdx"
    run_tarnwick 2
    [ $rc -eq 0 ] || { cat "$work/err"; fail "exit code $rc"; }
    # The running instance served the command: the drawing it saves is renumbered.
    quit_server
    cmp -s <(page_part "$work/before.vsdx") <(page_part "$work/plan.vsdx") &&
      fail "the drawing did not change"
    ;;
  create_local)
    # Nothing runs: COM starts the local server over the drawing named in
    # its registration, and it ends with its last client.
    register "$local_clsid" "$work/plan.vsdx"
    run_tarnwick 2
    [ $rc -eq 0 ] || { cat "$work/err"; fail "exit code $rc"; }
    ;;
  create_inproc)
    register "$inproc_clsid"
    TW_SERVER_DRAWING=$work/plan.vsdx run_tarnwick 2
    [ $rc -eq 0 ] || { cat "$work/err"; fail "exit code $rc"; }
    ;;
  not_registered)
    wine reg delete 'HKCR\Visio.Application' /f >/dev/null 2>&1
    run_tarnwick 2
    [ $rc -eq 1 ] || fail "exit code $rc"
    grep -qx "tarnwick: EConvertError: 'Visio.Application' is not a valid GUID value" "$work/err" ||
      { cat "$work/err"; fail "wrong message"; }
    ;;
  killed)
    make_plan "$work/big.vsdx" --grid 40 50 0
    register "$local_clsid"
    start_server "$work/big.vsdx"
    wine "$tarnwick" 2 >"$work/out" 2>"$work/err" </dev/null &
    client=$!
    sleep 3
    kill -9 "$server_pid"
    server_pid=
    for _ in $(seq 1 600); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
    kill -0 $client 2>/dev/null && { kill -9 $client; fail "tarnwick.exe hung"; }
    wait $client
    rc=$?
    [ $rc -eq 1 ] || { cat "$work/err"; fail "exit code $rc"; }
    grep -q "The drawing application stopped answering" "$work/err" ||
      { cat "$work/err"; fail "wrong message"; }
    # Wine keeps the killed server's class registration and would send the
    # next tests to it: start Wine afresh for them.
    bash "$wine_sh" stop
    bash "$wine_sh" start
    ;;
  texts)
    register "$local_clsid"
    start_server "$work/plan.vsdx"
    for text in 'Событие "Ёлка"' $'\xF0\x9F\x93\x85 план \xF0\x90\x8D\x88' 'a ""b"" c'; do
      got=$(timeout 60 wine "$twctl" text "$text" | tail -n 1)
      [ "$got" = "$text" ] || fail "sent [$text], read back [$got]"
    done
    quit_server
    ;;
  app_error)
    # The application's own description, through its exception to the client...
    register "$local_clsid"
    start_server "$work/plan.vsdx"
    got=$(timeout 60 wine "$twctl" raise)
    echo "$got" | grep -q '^error EOleException: Object name not found.$' || fail "got [$got]"
    quit_server
    # ...and to the program's report, as in the file mode.
    python3 "$here/bad_position.py" no-data "$work/plan.vsdx" "$work/nodata.vsdx" ||
      fail "no page"
    compare_renumber "$work/nodata.vsdx"
    grep -qx 'tarnwick: EOleException: Unexpected end of file.' "$work/err" ||
      { cat "$work/err"; fail "wrong report"; }
    ;;
  message_box)
    # The report of an error inside the drawing application is the
    # "Application Error" box too: on a virtual display it stays until
    # answered, and the program ends after that.
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || fail "needs Xvfb and xdotool"
    python3 "$here/bad_position.py" no-data "$work/plan.vsdx" "$work/nodata.vsdx" ||
      fail "no page"
    display=:$((200 + $$ % 500))
    Xvfb "$display" -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; cleanup' EXIT
    for _ in $(seq 1 100); do [ -S "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
    # Wine's desktop belongs to the display its session started with.
    bash "$wine_sh" stop
    DISPLAY=$display bash "$wine_sh" start
    register "$local_clsid"
    DISPLAY=$display start_server "$work/nodata.vsdx"
    DISPLAY=$display wine "$tarnwick" 2 >"$work/out" 2>"$work/err" </dev/null &
    client=$!
    box=$(DISPLAY=$display timeout 60 xdotool search --sync --name '^Application Error$' | head -n 1)
    [ -n "$box" ] || {
      kill -0 $xvfb 2>/dev/null || echo "Xvfb $display is not running" >&2
      kill -9 $client
      cat "$work/err"
      fail "no Application Error box"
    }
    sleep 0.5
    kill -0 $client 2>/dev/null || fail "the program did not wait for the box"
    DISPLAY=$display xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 1 300); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
    kill -0 $client 2>/dev/null && { kill -9 $client; fail "the box did not close"; }
    wait $client
    rc=$?
    [ $rc -eq 1 ] || fail "exit code $rc"
    grep -qx "tarnwick: EOleException: Unexpected end of file." "$work/err" ||
      { cat "$work/err"; fail "wrong message"; }
    quit_server
    bash "$wine_sh" stop
    kill $xvfb 2>/dev/null
    bash "$wine_sh" start
    ;;
  no_display)
    # Without a display (Wine's server started without one: no window can be
    # made) the commands that show a dialog end at once, after attaching,
    # changing nothing.
    register "$local_clsid"
    start_server "$work/plan.vsdx"
    for command in 1 6 7; do
      run_tarnwick "$command"
      [ $rc -eq 1 ] || fail "command $command: exit code $rc"
      grep -qx "tarnwick: Exception: no display: command $command shows a dialog" \
        "$work/err" || { cat "$work/err"; fail "command $command: wrong message"; }
    done
    run_tarnwick --check --dialog
    [ $rc -eq 1 ] || fail "--check --dialog: exit code $rc"
    grep -qx "tarnwick: Exception: no display: --dialog shows a dialog" "$work/err" ||
      { cat "$work/err"; fail "--check --dialog: wrong message"; }
    # A command that is no number: the argument reaches the report intact,
    # in UTF-8 on standard error.
    run_tarnwick 'Событие "№1"'
    [ $rc -eq 1 ] || fail "exit code $rc"
    grep -qx "tarnwick: EConvertError: 'Событие \"№1\"' is not a valid integer value" "$work/err" ||
      { cat "$work/err"; fail "wrong message"; }
    cp "$work/plan.vsdx" "$work/before.vsdx"
    quit_server
    cmp -s "$work/plan.vsdx" "$work/before.vsdx" || fail "the drawing changed"
    ;;
  file_mode)
    # --drawing on Windows: the same results and reports as on Linux.
    name='План работ ё.vsdx'
    mkdir "$work/linux" "$work/windows"
    cp "$work/plan.vsdx" "$work/linux/$name"
    cp "$work/plan.vsdx" "$work/windows/$name"
    run_linux --drawing "$work/linux/$name" 2
    run_tarnwick --drawing "$work/windows/$name" 2
    same_report
    [ $rc -eq 0 ] || fail "exit code $rc"
    diff <(all_parts "$work/linux/$name") <(all_parts "$work/windows/$name") ||
      fail "a name outside ASCII: the drawings differ"
    [ "$(ls "$work/windows")" = "$name" ] || fail "the folder holds $(ls "$work/windows")"

    # The listing reads the drawing as Linux does.
    run_linux --drawing "$work/linux/$name" --list
    run_tarnwick --drawing "$work/windows/$name" --list
    same_report
    sed -i "1s|$work/linux|$work/windows|" "$work/linux.out"  # the heading names the file
    cmp "$work/linux.out" "$work/out" || fail "the listings differ"
    [ "$(wc -l <"$work/out")" -gt 10 ] || fail "a short listing"

    # A new drawing where none is, and none where its folder is missing.
    run_linux --drawing "$work/linux/new.vsdx" 2
    run_tarnwick --drawing "$work/windows/new.vsdx" 2
    same_report
    diff <(all_parts "$work/linux/new.vsdx") <(all_parts "$work/windows/new.vsdx") ||
      fail "the new drawings differ"
    run_linux --drawing "$work/linux/missing/new.vsdx" 2
    run_tarnwick --drawing "$work/windows/missing/new.vsdx" 2
    same_report
    [ $rc -eq 1 ] || fail "a missing folder: exit code $rc"

    # A damaged drawing is refused and left as it was.
    head -c 3000 "$work/plan.vsdx" >"$work/linux/cut.vsdx"
    cp "$work/linux/cut.vsdx" "$work/windows/cut.vsdx"
    run_linux --drawing "$work/linux/cut.vsdx" 2
    run_tarnwick --drawing "$work/windows/cut.vsdx" 2
    same_report
    [ $rc -eq 1 ] || fail "a damaged drawing: exit code $rc"
    cmp "$work/linux/cut.vsdx" "$work/windows/cut.vsdx" || fail "the damaged drawing changed"

    # A read-only drawing is not replaced, and nothing is left beside it.
    cp "$work/plan.vsdx" "$work/windows/locked.vsdx"
    wine attrib +r "$(winpath "$work/windows/locked.vsdx")" >/dev/null 2>&1 || fail "attrib"
    run_tarnwick --drawing "$work/windows/locked.vsdx" 2
    [ $rc -eq 1 ] || fail "a read-only drawing: exit code $rc"
    grep -q "^tarnwick: EFileError: The drawing \"$work/windows/locked.vsdx\" was not saved: " \
      "$work/err" || { cat "$work/err"; fail "a read-only drawing: wrong message"; }
    cmp "$work/plan.vsdx" "$work/windows/locked.vsdx" || fail "the read-only drawing changed"
    ls -A "$work/windows" | grep -q saving && fail "a temporary file was left: $(ls -A "$work/windows")"
    ;;
  renumber_demo)
    compare_renumber "$work/plan.vsdx"
    ;;
  renumber_random)
    make_plan "$work/random.vsdx" --grid 30 20 600
    compare_renumber "$work/random.vsdx"
    ;;
  renumber_bad_formula)
    python3 "$here/bad_position.py" position "$work/plan.vsdx" "$work/bad.vsdx" || fail "no bad page"
    compare_renumber "$work/bad.vsdx"
    ;;
  renumber_big_ids)
    # Shape IDs past what the 16-bit cell stream holds, among the others.
    make_plan "$work/random.vsdx" --grid 10 10 80
    python3 "$here/bad_position.py" big-ids "$work/random.vsdx" "$work/big.vsdx" || fail "no page"
    compare_renumber "$work/big.vsdx"
    ;;
  renumber_old_server)
    # A server without the batched members, on a page that stops part-way.
    python3 "$here/bad_position.py" no-data "$work/plan.vsdx" "$work/nodata.vsdx" || fail "no page"
    TW_SERVER_UNKNOWN=$older_members compare_renumber "$work/nodata.vsdx"
    grep -qx 'tarnwick: EOleException: Unexpected end of file.' "$work/err" ||
      { cat "$work/err"; fail "wrong report"; }
    make_plan "$work/random.vsdx" --grid 10 10 100
    TW_SERVER_UNKNOWN=$older_members compare_renumber "$work/random.vsdx"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
