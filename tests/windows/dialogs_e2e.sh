#!/usr/bin/env bash
# The Windows program's dialogs under Wine, driven as a planner drives them:
# an X server of the test's own with a window manager, xdotool for the mouse
# and keys, the clipboard for Cyrillic text, against the test COM server
# over a drawing. Where the Linux program can do the same (file mode), it
# does, on a copy of the same drawing, and the saved page parts must be the
# same byte for byte. Screenshots go to SHOTS.
# Usage: dialogs_e2e.sh CASE MINGW_BUILD SERVER_BUILD LINUX_BUILD SHOTS
set -uo pipefail
case_name=$1 build=$2 server=$3 linux=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/com_lib.sh"
plan_tool=$linux/tests/editor/editor_plan_tool
fakefb=$build/tests/windows/fakefb/fbclient.dll
for t in Xvfb openbox xdotool xclip xprop; do
  command -v $t >/dev/null || fail "$t is missing"
done
[ -x "$plan_tool" ] || fail "no editor_plan_tool at $plan_tool (set TW_HOST_BUILD_DIR)"
mkdir -p "$shots"

# --- the display --------------------------------------------------------
source "$here/../support/xvfb.sh"  # start_xvfb, window, paste_text
cd "$work"
start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
wm=
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
finish_all() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null
  cleanup
  # Wine's desktop belongs to the display its server started with: the next
  # tests get one without a display again.
  bash "$wine_sh" stop
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  stop_xvfb
  env -u DISPLAY bash "$wine_sh" start
}
trap finish_all EXIT
bash "$wine_sh" stop
bash "$wine_sh" start
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

# --- driving ------------------------------------------------------------
gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
click() {  # window x y: a click at a point of the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "${4:-0.4}"
}
size() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w, h}'; }
place() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^X/ {x = $2} /^Y/ {y = $2} END {print x "," y}'; }
shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }
# The text of the focused field, through the clipboard. Copying an empty
# field leaves the clipboard as it was: a mark put there first tells.
copy_field() {
  printf '%s' '<nothing copied>' | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key ctrl+a ctrl+c
  sleep 0.4
  local text
  text=$(xclip -o -selection clipboard 2>/dev/null)
  [ "$text" = '<nothing copied>' ] || printf '%s' "$text"
}
# Waits for the program in `app` to end; sets app_rc.
wait_app() {
  app_rc=0
  for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && { kill -9 "$app"; app=; fail "the program did not end"; }
  wait "$app" || app_rc=$?
  app=
}
# Starts a program (the rest of the line) in the background, its output in run.log.
launch() {
  "$@" >"$work/run.log" 2>&1 </dev/null &
  app=$!
}
linux_program() {  # the Linux program on the same display, as a planner would run it
  mkdir -m 700 -p "$work/xdg"
  XDG_RUNTIME_DIR=$work/xdg XDG_CONFIG_HOME=$work/config "$linux_tarnwick" "$@"
}

# The editor opens. Without settings the program warns, without a client
# it reports the error; each box is answered and counted in `warnings`.
open_editor() {
  local warned=0 w
  for _ in $(seq 600); do
    w=$(xdotool search --onlyvisible --name '^(Warning|Application Error)$' 2>/dev/null | head -1) ||
      true
    if [ -n "$w" ]; then
      warned=$((warned + 1))
      [ -n "${1:-}" ] && shot "$1"
      xdotool windowactivate --sync "$w" 2>/dev/null
      xdotool key Return
      sleep 0.5
    fi
    editor=$(xdotool search --onlyvisible --name 'Редактор события' 2>/dev/null | head -1) || true
    [ -n "$editor" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$editor" ] || { cat "$work/run.log"; fail "the editor did not open"; }
  warnings=$warned
  xdotool windowactivate --sync "$editor" 2>/dev/null
  sleep 1
}
# The eight fields in their tab order, one line each.
read_fields() {
  local f
  for f in NUMBER ISP NAIM DOPINFO PLANDATE FACTDATE PROC KODKL; do
    printf '%s=%s\n' "$f" "$(copy_field)"
    xdotool key Tab
    sleep 0.2
  done
}
# What the planner does in the editor of case editor_*: a subdivision typed
# in Cyrillic, B marked as a predecessor and A unmarked.
edit_event() {
  click "$editor" 148 103  # the subdivision
  xdotool key ctrl+a
  paste_text 'Отдел «Север» № 2'
  click "$editor" 240 10  # the tab "Список предшествующих событий"
  click "$editor" 200 70  # the first item: A, marked
  xdotool key space
  click "$editor" 200 87  # the second item: B
  xdotool key space
  sleep 0.3
}
# What the planner does in the editor of case new_*: a number typed, a
# subdivision pasted.
edit_new_event() {
  xdotool key ctrl+a
  xdotool type --delay 30 P9
  xdotool key Tab ctrl+a
  paste_text 'Новое событие «Ёж»'
}
save() { click "$editor" 541 310; }
# The first row of the findings' grid (its titles are 40 pixels high).
check_row1=49
cancel() { click "$editor" 649 310; }

# --- the cases ------------------------------------------------------------
eval "$("$plan_tool" make "$work/plan.vsdx")"  # sets A, B and E
cp "$work/plan.vsdx" "$work/linux.vsdx"
cp "$work/plan.vsdx" "$work/com.vsdx"

# Runs tarnwick.exe COMMAND over COM on com.vsdx with `select` selected
# first (empty: nothing); the caller drives it and waits.
start_com() {
  local command=$1 select=${2:-}
  register "$local_clsid"
  start_server "$work/com.vsdx"
  [ -n "$select" ] && { timeout 60 wine "$twctl" select "$select" >/dev/null || fail "select $select"; }
  launch wine "$program" "$command"
}
program=$tarnwick
# The page the test server saved is the Linux file mode's, byte for byte.
same_drawing() {
  cmp -s <(page_part "$work/linux.vsdx") <(page_part "$work/com.vsdx") && return 0
  diff <("$plan_tool" dump "$work/linux.vsdx") <("$plan_tool" dump "$work/com.vsdx")
  cp "$work/linux.vsdx" "$work/com.vsdx" "$shots/" 2>/dev/null
  fail "the drawing saved over COM differs from the Linux file mode's"
}

case $case_name in
  about)
    start_com 1
    box=$(window 'О библиотеке "ТАЛВЕРС"') || { cat "$work/run.log"; fail "no About box"; }
    sleep 1
    shot about
    [ "$(size "$box")" = "608 310" ] || fail "the About box is $(size "$box")"
    click "$box" 549 292  # "Закрыть..."
    gone 'О библиотеке' || fail "the About box stayed open"
    wait_app
    [ "$app_rc" -eq 0 ] || fail "exit code $app_rc"
    quit_server
    ;;
  editor_save | editor_cancel)
    expected=$'NUMBER=P3\nISP=Отдел технического контроля\nNAIM=Приёмочные испытания\nDOPINFO=\nPLANDATE=15.04.2026\nFACTDATE=\nPROC=0\nKODKL=1.10.3'
    start_com 6 "$E"
    open_editor
    shot editor-windows
    fields=$(read_fields)
    [ "$fields" = "$expected" ] || fail "the fields show:
$fields"
    edit_event
    shot editor-windows-marks
    if [ "$case_name" = editor_save ]; then save; else cancel; fi
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "exit code $app_rc"; }
    quit_server
    launch linux_program --drawing "$work/linux.vsdx" --select "$E" 6
    open_editor
    edit_event
    if [ "$case_name" = editor_save ]; then save; else cancel; fi
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "Linux: exit code $app_rc"; }
    same_drawing
    "$plan_tool" dump "$work/com.vsdx" >"$work/after.txt"
    if [ "$case_name" = editor_save ]; then
      grep -q "^event $E|P3|Отдел «Север» № 2|" "$work/after.txt" ||
        fail "E: $(grep "^event $E|" "$work/after.txt")"
      grep -q "|BeginX->$B.Connections.X1|EndX->$E.Connections.X2|" "$work/after.txt" ||
        fail "no connector from B: $(grep ^connector "$work/after.txt")"
      grep -q "|BeginX->$A.Connections.X1|" "$work/after.txt" && fail "the connector from A stayed"
    else
      cmp "$work/plan.vsdx" "$work/com.vsdx" || fail "cancelled, yet the drawing changed"
    fi
    ;;
  new_save | new_cancel)
    start_com 7 "$B"  # a selected shape is replaced by the new one
    open_editor
    shot new-event-windows
    edit_new_event
    if [ "$case_name" = new_save ]; then save; else cancel; fi
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "exit code $app_rc"; }
    selected=$(timeout 60 wine "$twctl" selection | tr -d '\r')
    quit_server
    launch linux_program --drawing "$work/linux.vsdx" --select "$B" 7
    open_editor
    edit_new_event
    if [ "$case_name" = new_save ]; then save; else cancel; fi
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "Linux: exit code $app_rc"; }
    same_drawing
    "$plan_tool" dump "$work/com.vsdx" >"$work/after.txt"
    new=$(grep ^event "$work/after.txt" | grep -v -e "^event $A|" -e "^event $B|" -e "^event $E|") ||
      fail "no new event: $(cat "$work/after.txt")"
    [ "$(wc -l <<<"$new")" -eq 1 ] || fail "more than one new event: $new"
    [[ "$new" == *"|pin=2,9" ]] || fail "the new event is not at (2, 9): $new"
    id=${new#event }
    id=${id%%|*}
    [ "$selected" = "$id" ] || fail "selected after the run: [$selected], the new event is $id"
    if [ "$case_name" = new_save ]; then
      [[ "$new" == "event $id|P9|Новое событие «Ёж»|"* ]] || fail "the new event holds $new"
    else
      [[ "$new" != *"Ёж"* ]] || fail "cancelled values were saved: $new"
    fi
    ;;
  no_client)
    # Settings that name a database, and no client library where the program
    # looks: one in the current folder is not taken.
    mkdir "$work/bin"
    cp "$tarnwick" "$work/bin/"
    cp "$fakefb" "$work/"
    printf 'base=C:\\Data\\VARTENA.FDB\r\nuser=IVANOV\r\npassword=ivanov1\r\n' >"$work/bin/tarnwick.ini"
    program=$work/bin/tarnwick.exe
    start_com 6 "$E"
    open_editor no-client-warning
    [ "$warnings" -eq 1 ] || fail "$warnings reports, not one"
    grep -q 'The Firebird client library is not installed (looked for fbclient.dll, gds32.dll)' \
      "$work/run.log" || { cat "$work/run.log"; fail "the report does not name the client"; }
    shot no-client-editor
    click "$editor" 307 104  # the subdivision picker: disabled, nothing opens
    sleep 1.5
    xdotool search --onlyvisible --name 'Укажите подразделение' >/dev/null 2>&1 &&
      fail "a disabled picker opened its dialog"
    xdotool search --onlyvisible --name '^(Warning|Application Error)$' >/dev/null 2>&1 &&
      fail "a second report"
    cancel
    wait_app
    [ "$app_rc" -eq 0 ] || fail "exit code $app_rc"
    quit_server
    cmp "$work/plan.vsdx" "$work/com.vsdx" || fail "the drawing changed"
    ;;
  placement)
    [ -f "$fakefb" ] || fail "no client stand-in at $fakefb"
    # The client on PATH (beside the program is what the stand-in's own
    # tests use).
    mkdir "$work/bin" "$work/client"
    cp "$tarnwick" "$work/bin/"
    cp "$fakefb" "$work/client/"
    export WINEPATH=$(winpath "$work/client")
    printf 'base=C:\\Data\\VARTENA.FDB\r\nuser=IVANOV\r\npassword=ivanov1\r\n' >"$work/bin/tarnwick.ini"
    program=$work/bin/tarnwick.exe
    key='HKCU\Software\Vek\Forms\TfrmCore_SelectForm_PODR'
    wine reg delete "$key" /f >/dev/null 2>&1
    start_com 6 "$E"
    open_editor
    [ "$warnings" -eq 0 ] || { cat "$work/run.log"; fail "a warning with the client there"; }
    places=()
    for round in 1 2; do
      click "$editor" 307 104  # the subdivision picker
      picker=$(window 'Укажите подразделение') || fail "round $round: the picker did not open"
      sleep 1
      if [ $round = 1 ]; then
        shot picker-windows
        xdotool windowmove --sync "$picker" 120 140
        sleep 0.5
      fi
      places+=("$(place "$picker")")
      read -r w h < <(size "$picker")
      click "$picker" $((w - 50)) $((h - 19))  # "Отмена"
      gone 'Укажите подразделение' || fail "round $round: the picker stayed open"
    done
    [ "${places[0]}" = "${places[1]}" ] || fail "moved to ${places[0]}, reopened at ${places[1]}"
    stored=$(wine reg query "$key\\TfrmCore_SelectForm" 2>/dev/null | tr -d '\r')
    grep -q 'NormPos' <<<"$stored" || fail "no placement in the registry: $stored"
    wine reg query "$key\\TfrmCore_SelectFormgrdSELECT" >/dev/null 2>&1 || fail "no grid layout stored"
    echo "stored under $key: $(grep -E 'NormPos ' <<<"$stored")"
    cancel
    wait_app
    [ "$app_rc" -eq 0 ] || fail "exit code $app_rc"
    quit_server
    ;;
  check_dialog)
    # Visio's menu item over COM: the findings listed, sorted by the kind's
    # title, a double-click selecting the finding's shapes in the drawing
    # application's window (read there while the list is still open).
    eval "$("$plan_tool" check "$work/check.vsdx")"  # sets A to G and L
    register "$local_clsid"
    start_server "$work/check.vsdx"
    launch wine "$program" --check --today 2026-03-10 --dialog
    list=$(window 'Проверка сети — замечаний: 9') || { cat "$work/run.log"; fail "no findings dialog"; }
    sleep 1.5
    shot check-dialog-windows
    click "$list" 96 20  # the kind's title: sorted by it...
    click "$list" 96 20  # ...and backwards: the connector first
    shot check-dialog-windows-sorted
    xdotool mousemove --window "$list" 300 "$check_row1" click --repeat 2 --delay 80 1
    sleep 1.5
    selected=$(timeout 60 wine "$twctl" selection | tr -d '\r' | tr '\n' ' ')
    [ "$selected" = "$L $A " ] || fail "selected after the double-click: [$selected]"
    read -r w h < <(size "$list")
    click "$list" $((w - 50)) $((h - 19))  # "Закрыть"
    wait_app
    [ "$app_rc" -eq 2 ] || { cat "$work/run.log"; fail "exit code $app_rc"; }
    wine reg query 'HKCU\Software\Vek\Forms\TfrmNetworkCheck\TfrmNetworkCheck' >/dev/null 2>&1 ||
      fail "no placement in the registry"
    cp "$work/check.vsdx" "$work/before.vsdx"
    quit_server
    cmp -s <(page_part "$work/before.vsdx") <(page_part "$work/check.vsdx") ||
      fail "the check changed the drawing"
    ;;
  check_clean)
    register "$local_clsid"
    start_server "$work/com.vsdx"
    launch wine "$program" --check --today 2026-01-01 --dialog
    box=$(window '^Проверка сети$') || { cat "$work/run.log"; fail "no message"; }
    sleep 1
    shot check-clean-windows
    xdotool windowactivate --sync "$box" key Return 2>/dev/null
    wait_app
    [ "$app_rc" -eq 0 ] || fail "exit code $app_rc"
    quit_server
    ;;
  warning_back | warning_save)
    # The editor on A with E marked, which follows A: the warning; back in
    # the editor and cancelled nothing is written, saved as it is the drawing
    # is the Linux file mode's after the same keys.
    answer() {
      warning=$(window '^Предупреждение$') || fail "no warning"
      sleep 1
      if [ "$case_name" = warning_back ]; then
        shot editor-warning-windows
        xdotool windowactivate --sync "$warning" key Return 2>/dev/null  # "Вернуться"
        gone '^Предупреждение$' || fail "the warning stayed"
        sleep 0.5
        xdotool search --onlyvisible --name 'Редактор события' >/dev/null || fail "the editor closed"
        cancel
      else
        xdotool windowactivate --sync "$warning" key Tab space 2>/dev/null  # "Сохранить как есть"
      fi
    }
    mark_e() {
      click "$editor" 240 10  # the tab "Список предшествующих событий"
      click "$editor" 200 87  # the second item: E
      xdotool key space
      sleep 0.3
    }
    start_com 6 "$A"
    open_editor
    mark_e
    save
    answer
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "exit code $app_rc"; }
    quit_server
    launch linux_program --drawing "$work/linux.vsdx" --select "$A" 6
    open_editor
    mark_e
    save
    answer
    wait_app
    [ "$app_rc" -eq 0 ] || { cat "$work/run.log"; fail "Linux: exit code $app_rc"; }
    same_drawing
    if [ "$case_name" = warning_back ]; then
      cmp "$work/plan.vsdx" "$work/com.vsdx" || fail "gone back and cancelled, yet the drawing changed"
    else
      "$plan_tool" dump "$work/com.vsdx" | grep -q "|BeginX->$E.Connections.X1|EndX->$A.Connections.X2|" ||
        fail "no connector from E to A"
    fi
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
