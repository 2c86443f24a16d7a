#!/bin/bash
# Drives the real executable's pickers in file mode under Xvfb with a window
# manager (openbox), which frames windows a moment after they appear.
#   picker_e2e.sh sort-pick|placement TARNWICK PLAN_TOOL WORKDIR
# sort-pick: in the classifier picker, the fifth row (01.01.005) is made
#            current, the name title is clicked, and OK takes that record.
# placement: four runs open the subdivision picker and cancel it, one of them
#            at once: the window keeps its size, the stored placement stays.
# Exits 77 (skipped) when Xvfb, xdotool, xprop or openbox is missing.
set -euo pipefail
mode="$1" tarnwick="$(realpath "$2")" tool="$(realpath "$3")" work="$(realpath -m "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
for t in Xvfb xdotool xprop openbox isql-fb; do
  command -v "$t" >/dev/null || { echo "$t missing"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/bin" "$work/config"
cd "$work"

# The program's own copy, with its settings file and the sample database.
cp "$tarnwick" bin/tarnwick
bash "$here/../../../scripts/db/make-sample-db.sh" --ini "$work/bin" "$work/sample.fdb" >/dev/null
export XDG_CONFIG_HOME="$work/config"
stored="$XDG_CONFIG_HOME/Vek/Forms"

source "$here/../../support/xvfb.sh"
start_xvfb 1280x1024x24
export DISPLAY=$xvfb_display
wm=
cleanup() {
  # KILL: a run cut short must not outlive its display and database.
  [[ -n "$app" ]] && kill -KILL "$app" 2>/dev/null || true
  app=
  [[ -n "$wm" ]] && kill "$wm" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
openbox --sm-disable >openbox.log 2>&1 &
wm=$!
# Windows mapped before the manager runs would go unframed: wait for it.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox did not start"; exit 1; }

fail() { echo "FAIL: $*"; echo "--- run.log"; cat run.log 2>/dev/null || true; exit 1; }

gone() {  # waits until window $1 is no longer shown
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
size() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w "x" h}'; }
click() {  # window x y: a click at a point of the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "${4:-0.4}"
}
shot() { command -v import >/dev/null && import -window root "$work/$1.png" 2>/dev/null || true; }

start() {
  bin/tarnwick "$@" >run.log 2>&1 &
  app=$!
  editor=$(window 'Редактор события') || fail "the editor did not open"
  xdotool windowactivate --sync "$editor" 2>/dev/null || true
  sleep 0.8
}
# The picker buttons, from the editor's form (client coordinates, on the first tab).
subdivisions() { click "$editor" 307 104; }
classifier() { click "$editor" 571 144; }
# The selection form's buttons stand at the right of its bottom panel.
ok() { local w h; read -r w h < <(size "$1" | tr x ' '); click "$1" $((w - 138)) $((h - 19)) "${2:-0.4}"; }
cancel() { local w h; read -r w h < <(size "$1" | tr x ' '); click "$1" $((w - 50)) $((h - 19)) "${2:-0.4}"; }

eval "$("$tool" make plan.vsdx)"  # sets A, B and E

case "$mode" in
  sort-pick)
    start --drawing plan.vsdx --select "$E" 6
    classifier
    picker=$(window 'классификатора') || fail "the classifier picker did not open"
    sleep 0.8
    xdotool key Down Down Down Down
    sleep 0.3
    read -r w h < <(size "$picker" | tr x ' ')
    click "$picker" $((w * 3 / 4)) 20  # the title "Наименование"
    shot picker-sorted
    ok "$picker"
    gone 'классификатора' || fail "the picker stayed open"
    shot editor-after-pick
    click "$editor" 541 310  # "Сохранить"
    finish
    "$tool" dump plan.vsdx >after.txt
    line=$(grep "^event $E|" after.txt)
    [[ "$line" == *"|01.01.005|"* ]] || fail "the picked code is not 01.01.005: $line"
    [[ "$line" == *"|Разработка технического задания: пульт оператора|"* ]] ||
      fail "the picked name is not that of 01.01.005: $line"
    ;;
  placement)
    sizes=() places=()
    for run in 1 2 3 4; do
      start --drawing plan.vsdx --select "$E" 6
      subdivisions
      picker=$(window 'Укажите подразделение') || fail "run $run: the subdivision picker did not open"
      if [[ $run -eq 3 ]]; then
        cancel "$picker" 0.1  # at once, before the window manager has framed it
      else
        sleep 1
        [[ $run -eq 1 ]] && shot picker-subdivisions
        sizes+=("$(size "$picker")")
        cancel "$picker"
      fi
      gone 'Укажите подразделение' || fail "run $run: the picker stayed open"
      places+=("$(grep '^NormPos=' "$stored/TfrmCore_SelectForm_PODR.ini")")
      click "$editor" 649 310  # "Отмена"
      finish
    done
    echo "sizes: ${sizes[*]}"
    echo "stored: ${places[*]}"
    for s in "${sizes[@]}"; do [[ "$s" == "${sizes[0]}" ]] || fail "the picker's size changed: ${sizes[*]}"; done
    for p in "${places[@]}"; do [[ "$p" == "${places[0]}" ]] || fail "the stored placement changed: ${places[*]}"; done
    ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
echo "PASS $mode"
