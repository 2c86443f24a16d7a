#!/bin/bash
# With an X display and no QT_QPA_PLATFORM, as a user runs it: the About box
# (command 1) opens on that display and closes with Escape; the drawing is
# left as it was. With a display that cannot be reached, command 1 is refused
# at once instead of Qt aborting.
#   display_e2e.sh TARNWICK MAKEPLAN WORKDIR
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
tarnwick="$(realpath "$1")" makeplan="$(realpath "$2")" work="$(realpath -m "$3")"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY XDG_RUNTIME_DIR

start_xvfb 1024x768x24
display=$xvfb_display

fail() { echo "FAIL: $*"; echo "--- err.log"; cat err.log 2>/dev/null || true; exit 1; }

"$makeplan" plan.vsdx >/dev/null
cp plan.vsdx before.vsdx

DISPLAY="$display" "$tarnwick" --drawing plan.vsdx 1 >out.log 2>err.log &
app=$!
id=
for _ in $(seq 200); do
  id=$(DISPLAY="$display" xdotool search --onlyvisible --name '^О библиотеке' 2>/dev/null | head -1) || true
  [[ -n "$id" ]] && break
  kill -0 "$app" 2>/dev/null || fail "tarnwick ended without showing the About box"
  sleep 0.1
done
[[ -n "$id" ]] || fail "the About box did not open"
DISPLAY="$display" xdotool windowfocus --sync "$id" key Escape
rc=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
wait "$app" || rc=$?
app=
[[ $rc -eq 0 ]] || fail "tarnwick ended with exit code $rc"
[[ ! -s err.log ]] || fail "standard error is not empty"
cmp -s plan.vsdx before.vsdx || fail "the drawing changed"

# A display named but not there: Qt says why, the dialog is refused.
rc=0
DISPLAY=":$(($(head -1 display.txt) + 1000))" timeout 30 "$tarnwick" --drawing plan.vsdx 1 \
  >out.log 2>err.log || rc=$?
[[ $rc -eq 1 ]] || fail "an unreachable display: exit code $rc"
grep -qxF "tarnwick: Exception: no display: command 1 shows a dialog" err.log ||
  fail "an unreachable display: no refusal"
cmp -s plan.vsdx before.vsdx || fail "the drawing changed"
echo PASS
