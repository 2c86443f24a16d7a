#!/bin/bash
# The network check's dialog and the editor's warning, driven as a planner
# drives them: under Xvfb with a window manager (openbox), with xdotool.
#   check_e2e.sh MODE TARNWICK PLAN_TOOL CHECK_HOST WORKDIR
# dialog:       the findings of a page with one of every kind, in the check's
#               order; sorted by a click on a title; a double-click selects
#               the finding's shapes, as the drawing application shows them
#               afterwards (CHECK_HOST keeps it in reach); Ctrl+C copies the
#               finding's line; the placement is kept.
# clean:        the program on a page in order says so in one message (exit
#               code 0); on the page with findings it shows them (exit code 2).
# warning-back: in the editor, a predecessor marked that closes a loop; on
#               "Сохранить" the warning; "Вернуться": the editor is still
#               there and, cancelled, nothing is written.
# warning-save: the same, "Сохранить как есть": saved with the new connector.
# Exits 77 (skipped) when Xvfb, xdotool, xclip, xprop or openbox is missing.
set -euo pipefail
mode="$1" tarnwick="$(realpath "$2")" tool="$(realpath "$3")" host="$(realpath "$4")"
work="$(realpath -m "$5")"
for t in Xvfb xdotool xclip xprop openbox; do
  command -v "$t" >/dev/null || { echo "$t missing"; exit 77; }
done
source "$(dirname "${BASH_SOURCE[0]}")/../../support/xvfb.sh"

rm -rf "$work"
mkdir -p "$work/config"
cd "$work"
export XDG_CONFIG_HOME="$work/config"
start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
wm=
cleanup() {
  [[ -n "$app" ]] && kill -KILL "$app" 2>/dev/null || true
  app=
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
openbox --sm-disable >openbox.log 2>&1 &
wm=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

fail() { echo "FAIL: $*"; echo "--- run.log"; cat run.log 2>/dev/null || true; exit 1; }
click() {  # window x y: a click at a point of the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
  sleep 0.5
}
size() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w, h}'; }
shot() { command -v import >/dev/null && import -window root "$work/$1.png" 2>/dev/null || true; }
gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
# Waits for the program in `app` to end; sets rc.
ended() {
  rc=0
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  wait "$app" || rc=$?
  app=
}
# The clipboard after Ctrl+C on the focused grid.
copied() {
  printf '%s' '<nothing copied>' | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key ctrl+c
  sleep 0.4
  xclip -o -selection clipboard 2>/dev/null
}
launch() {
  "$@" >run.log 2>&1 &
  app=$!
}

# The grid's places in the dialog's client area: titles 40 high, rows 18.
kind_title() { click "$1" 96 20; }
row() { echo $((40 + 18 * $1 - 9)); }

case "$mode" in
  dialog)
    eval "$("$tool" check check.vsdx)"  # sets A to G and L
    launch "$host" check.vsdx 2026-03-10
    w=$(window 'Проверка сети — замечаний: 9') || fail "no dialog"
    xdotool windowactivate --sync "$w" 2>/dev/null || true
    sleep 1
    shot check-dialog
    line=$(copied)
    [[ "$line" == "loop	#$F P6 «Технология»; #$G P7 «Оснастка»	"* ]] ||
      fail "the first finding is not the loop: [$line]"
    # The kind's title twice: sorted by it, backwards; the connector first.
    kind_title "$w"
    kind_title "$w"
    shot check-dialog-sorted
    click "$w" 300 "$(row 1)"
    line=$(copied)
    [[ "$line" == "connector	#$L [Velmar Connector.$L]; #$A P1 «Техническое задание»	"* ]] ||
      fail "sorted by kind, backwards, the first finding is [$line]"
    xdotool mousemove --window "$w" 300 "$(row 1)" click --repeat 2 --delay 80 1
    sleep 0.8
    xdotool key Escape
    ended
    [[ $rc -eq 0 ]] || fail "the host ended with $rc"
    grep -qx "selected: $L $A" run.log || fail "selected after the double-click: $(cat run.log)"
    ls config/Vek/Forms/ | grep -q TfrmNetworkCheck || fail "no placement kept: $(ls -R config)"
    ;;
  clean)
    eval "$("$tool" make plan.vsdx)"  # a page in order before its dates
    eval "$("$tool" check check.vsdx)"
    launch "$tarnwick" --drawing plan.vsdx --check --today 2026-01-01 --dialog
    box=$(window '^Проверка сети$') || fail "no message"
    sleep 0.8
    shot check-clean
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    ended
    [[ $rc -eq 0 ]] || fail "a page in order: exit code $rc"
    launch "$tarnwick" --drawing check.vsdx --check --today 2026-03-10 --dialog
    w=$(window 'Проверка сети — замечаний: 9') || fail "no dialog from the program"
    sleep 1
    read -r width height < <(size "$w")
    click "$w" $((width - 50)) $((height - 19))  # "Закрыть"
    ended
    [[ $rc -eq 2 ]] || fail "findings shown: exit code $rc"
    ;;
  warning-back | warning-save)
    eval "$("$tool" make plan.vsdx)"  # A precedes E
    cp plan.vsdx before.vsdx
    "$tool" dump plan.vsdx >before.txt
    launch "$tarnwick" --drawing plan.vsdx --select "$A" 6
    if warn=$(window '^Warning$'); then  # no settings file: warned, the editor goes on
      xdotool windowfocus --sync "$warn" key Return || true
    fi
    editor=$(window 'Редактор события') || fail "the editor did not open"
    xdotool windowactivate --sync "$editor" 2>/dev/null || true
    sleep 0.8
    click "$editor" 240 10   # the tab "Список предшествующих событий"
    click "$editor" 200 87   # the second item: E, which follows A
    xdotool key space
    sleep 0.3
    click "$editor" 541 310  # "Сохранить"
    box=$(window '^Предупреждение$') || fail "no warning"
    sleep 0.8
    shot editor-warning
    if [[ $mode == warning-back ]]; then
      xdotool windowactivate --sync "$box" key Return 2>/dev/null || true  # "Вернуться", the default
      gone '^Предупреждение$' || fail "the warning stayed"
      sleep 0.5
      xdotool search --onlyvisible --name 'Редактор события' >/dev/null || fail "the editor closed"
      cmp -s plan.vsdx before.vsdx || fail "going back wrote the drawing"
      click "$editor" 649 310  # "Отмена"
      ended
      [[ $rc -eq 0 ]] || fail "exit code $rc"
      cmp -s plan.vsdx before.vsdx || fail "the drawing changed"
    else
      xdotool windowactivate --sync "$box" key Tab space 2>/dev/null || true  # "Сохранить как есть"
      ended
      [[ $rc -eq 0 ]] || fail "exit code $rc"
      "$tool" dump plan.vsdx >after.txt
      grep -q "|BeginX->$E.Connections.X1|EndX->$A.Connections.X2|" after.txt ||
        fail "no connector from E to A: $(grep ^connector after.txt)"
      [[ $(grep -c ^connector after.txt) -eq 2 ]] || fail "connectors: $(grep ^connector after.txt)"
    fi
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
echo "PASS $mode"
