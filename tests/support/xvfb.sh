# Sourced by the end-to-end scripts: an X server of the script's own, in the
# current folder (display.txt, xvfb.log). `start_xvfb WxHxD` starts it on a
# free display number and sets xvfb_display (":N"); on exit it is stopped,
# and so is the program whose pid the script keeps in `app`.
app=
xvfb=
stop_xvfb() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
}
start_xvfb() {
  exec 3>display.txt
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp >xvfb.log 2>&1 &
  xvfb=$!
  trap stop_xvfb EXIT
  for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
  xvfb_display=":$(head -1 display.txt)"
}
