# Sourced by the end-to-end scripts: an X server of the script's own, in the
# current folder (display.txt, xvfb.log), and Cyrillic text typed through
# the clipboard (`paste_text TEXT`). `start_xvfb WxHxD` starts it on a
# free display number and sets xvfb_display (":N"); on exit it is stopped,
# and so is the program whose pid the script keeps in `app`. `window NAME`
# waits up to 20 s for a shown window whose name matches and prints its id; it
# gives up at once when the program in `app` has ended. `finish` waits up to
# 20 s for that program to end and calls the script's `fail` unless it ended
# with exit code 0. -noreset: a
# client connecting just as the previous one leaves must not meet a resetting
# server.
app=
xvfb=
stop_xvfb() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
}
start_xvfb() {
  exec 3>display.txt
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset >xvfb.log 2>&1 &
  xvfb=$!
  trap stop_xvfb EXIT
  for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
  xvfb_display=":$(head -1 display.txt)"
}
window() {
  local id
  for _ in $(seq 1000); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$app" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

finish() {
  local rc=0
  for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  wait "$app" || rc=$?
  app=
  [[ $rc -eq 0 ]] || fail "tarnwick ended with exit code $rc"
}

# Letters outside the X server's keymap reach xdotool's typing through a
# spare key whose mapping changes letter by letter, and a client that reads
# the new mapping late gets the neighbouring letter: such text goes through
# the clipboard instead.
paste_text() {
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  local clip=$!
  sleep 0.3
  xdotool key ctrl+v
  sleep 0.4
  kill "$clip" 2>/dev/null || true
}
