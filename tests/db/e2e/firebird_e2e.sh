#!/bin/bash
# The real executable in file mode over the embedded sample database, under
# Xvfb, as a planner runs it:
#   firebird_e2e.sh MODE TARNWICK PLAN_TOOL SAMPLE_DB WORKDIR
# signal-INT, signal-TERM  Ctrl+C or `kill` while the editor is open and the
#                          database attached: the run ends at once with 130 or
#                          143 and the drawing is left byte for byte.
# two-runs                 two editors open on one embedded database at once,
#                          both attached, no error.
# non-root                 the editor as user nobody, with no setting beyond
#                          tarnwick.ini: the database attaches.
# lock-refused             the database's lock folder is open to everyone:
#                          the run does not attach, says why once, and the
#                          editor opens without reference data.
# no-client                the client library hidden (a mount namespace of our
#                          own): commands 1 and 2 work, commands 6 and 7
#                          report the missing client once and the editor opens.
# Exits 77 (skipped) when something the mode needs is missing.
set -euo pipefail
mode="$1" tarnwick="$(realpath "$2")" tool="$(realpath "$3")" sample="$(realpath "$4")"
work="$(realpath -m "$5")"
skip() { echo "SKIP: $*"; exit 77; }
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  skip "Xvfb or xdotool missing"
fi

if [[ "$mode" == no-client && -z "${TW_IN_NAMESPACE:-}" ]]; then
  [[ $(id -u) -eq 0 ]] || skip "hiding the client library needs root (a mount namespace)"
  TW_IN_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@" ||
    skip "no mount namespace here"
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*"
  echo "(display ${DISPLAY:-none})"
  for f in run*.log xvfb.log; do [[ -s "$f" ]] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

xvfb=
apps=()
cleanup() {
  for p in "${apps[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
# A display of our own. Other test runs on the machine start theirs at the
# same time, low numbers first: take a random high one, and another if it
# does not answer.
for _ in $(seq 10); do
  n=$((RANDOM % 700 + 200))
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  # -noreset: a run that starts as the last one ends must still find it.
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >xvfb.log 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    kill -0 "$xvfb" 2>/dev/null || break
    xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
    sleep 0.1
  done
  kill "$xvfb" 2>/dev/null || true
  xvfb=
done
[[ -n "$xvfb" ]] || fail "no display"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME FIREBIRD FIREBIRD_LOCK
# Root's runs keep their lock folders here rather than in /tmp; the run as
# nobody uses /tmp, as on a planner's machine, and its folder is removed below.
mkdir -m 700 tmp
export TMPDIR="$work/tmp"

# The program reads tarnwick.ini beside itself: a link to the binary in a
# folder of its own, with the settings and a copy of the database.
setup() {  # folder owner
  mkdir -p "$1/bin"
  # A copy for another user: a link would hand the build's own file to them.
  if [[ "$2" == root ]]; then
    ln "$tarnwick" "$1/bin/tarnwick" 2>/dev/null || cp "$tarnwick" "$1/bin/tarnwick"
  else
    cp "$tarnwick" "$1/bin/tarnwick"
  fi
  cp "$sample" "$1/sample.fdb"
  printf 'base=%s\r\nuser=IVANOV\r\npassword=ivanov1\r\n' "$1/sample.fdb" >"$1/bin/tarnwick.ini"
  chown -R "$2" "$1"
  chmod 755 "$1" "$1/bin"
}

# Starts a run in the background; its PID goes to $app. Run through `env` so
# that SIGINT is not ignored the way a script's background jobs have it.
start() {  # log, then the command line
  local log="$1"
  shift
  env --default-signal=INT,TERM "$@" >"$log" 2>&1 &
  app=$!
  apps+=("$app")
}

window() {  # name pattern, pid: waits for the window and prints its id
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --all --onlyvisible --pid "$2" --name "$1" 2>/dev/null | head -1) || true
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

attached() {  # pid: whether the process has the database file open
  local f
  for f in /proc/"$1"/fd/*; do
    [[ "$(readlink "$f" 2>/dev/null)" == *.fdb ]] && return 0
  done
  return 1
}

ends() {  # pid, seconds: waits for the end; the exit code goes to $rc
  rc=0
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && { rc=timeout; return 0; }
  wait "$1" || rc=$?
}

# The lock folder the program gives the engine for a database file.
lockfolder() {  # base, file
  local dev ino
  read -r dev ino < <(stat -c '%d %i' "$2")
  printf '%s/tarnwick-firebird-lock-%x-%x' "$1" "$dev" "$ino"
}

# Lines of a run's standard error that are its own reports.
reports() { grep -c '^tarnwick: ' "$1" || true; }

# The editor on event E of a small plan in folder $1, as user $2.
editor() {  # folder, user, log
  eval "$("$tool" make "$1/plan.vsdx")"  # sets A, B and E
  chown "$2" "$1/plan.vsdx"
  cp "$1/plan.vsdx" "$1/plan.before"
  if [[ "$2" == root ]]; then
    start "$3" "$1/bin/tarnwick" --drawing "$1/plan.vsdx" --select "$E" 6
  else
    start "$3" runuser -u "$2" -- env -u TMPDIR HOME="$1" "$1/bin/tarnwick" --drawing "$1/plan.vsdx" --select "$E" 6
    # The process that owns the window is the program under runuser.
    for _ in $(seq 50); do
      child=$(pgrep -P "$app" -x tarnwick || true)
      [[ -n "$child" ]] && break
      sleep 0.1
    done
  fi
}

cancel() {  # window: Escape closes the editor without saving
  xdotool windowfocus --sync "$1" key Escape || true
}

case "$mode" in
  signal-INT | signal-TERM)
    sig="${mode#signal-}"
    want=$([[ $sig == INT ]] && echo 130 || echo 143)
    setup "$work/a" root
    editor "$work/a" root run.log
    w=$(window 'Редактор события' "$app") || fail "the editor did not open"
    attached "$app" || fail "the database is not attached"
    t0=$(date +%s%N)
    kill -"$sig" "$app"
    ends "$app" 5
    ms=$((($(date +%s%N) - t0) / 1000000))
    [[ "$rc" == "$want" ]] || fail "SIG$sig: exit code $rc, expected $want"
    ((ms < 2000)) || fail "SIG$sig: the run took $ms ms to end"
    cmp -s "$work/a/plan.vsdx" "$work/a/plan.before" || fail "the drawing changed"
    leftovers=$(find "$work/a" -mindepth 1 -maxdepth 1 -not -name bin -not -name sample.fdb \
      -not -name plan.vsdx -not -name plan.before)
    [[ -z "$leftovers" ]] || fail "files left beside the drawing: $leftovers"
    echo "ended in $ms ms with $rc"
    ;;

  two-runs)
    setup "$work/a" root
    mkdir -p "$work/b"
    editor "$work/a" root run1.log
    first=$app
    w1=$(window 'Редактор события' "$first") || fail "the first editor did not open"
    # The second run: another drawing, the same settings and database file.
    eval "$("$tool" make "$work/b/plan.vsdx")"
    start run2.log "$work/a/bin/tarnwick" --drawing "$work/b/plan.vsdx" --select "$E" 6
    second=$app
    w2=$(window 'Редактор события' "$second") || fail "the second editor did not open"
    attached "$first" || fail "the first run has not the database open"
    attached "$second" || fail "the second run has not the database open"
    [[ $(reports run1.log) == 0 && $(reports run2.log) == 0 ]] || fail "a run reported an error"
    cancel "$w2"
    cancel "$w1"
    ends "$second" 10
    [[ $rc == 0 ]] || fail "the second run ended with $rc"
    ends "$first" 10
    [[ $rc == 0 ]] || fail "the first run ended with $rc"
    ;;

  non-root)
    [[ $(id -u) -eq 0 ]] || skip "runs as root to become user nobody"
    id nobody >/dev/null 2>&1 || skip "no user nobody"
    # The build tree may sit below folders that only root may enter (a clone
    # in a private temporary folder): the other user's files go under /tmp.
    base=$(mktemp -d /tmp/tarnwick-non-root.XXXXXX)
    chmod 711 "$base"
    setup "$base/n" nobody
    lockdir=$(lockfolder /tmp "$base/n/sample.fdb")
    trap 'cleanup; rm -rf "$lockdir" "$base"' EXIT
    editor "$base/n" nobody run.log
    w=$(window 'Редактор события' "$child") || fail "the editor did not open"
    attached "$child" || fail "the database is not attached"
    [[ -d "$lockdir" && $(stat -c %U "$lockdir") == nobody ]] || fail "no lock folder of nobody's: $lockdir"
    [[ $(reports run.log) == 0 ]] || fail "the run reported an error"
    cancel "$w"
    ends "$app" 10
    [[ $rc == 0 ]] || fail "the run ended with $rc"
    ;;

  lock-refused)
    setup "$work/a" root
    lockdir=$(lockfolder "$TMPDIR" "$work/a/sample.fdb")
    mkdir -m 777 "$lockdir"
    chmod 777 "$lockdir"
    editor "$work/a" root run.log
    e=$(window 'Application Error' "$app") || fail "no error box"
    xdotool windowfocus --sync "$e" key Return || true
    w=$(window 'Редактор события' "$app") || fail "the editor did not open"
    attached "$app" && fail "the database was attached"
    cancel "$w"
    ends "$app" 10
    [[ $rc == 0 ]] || fail "the run ended with $rc"
    [[ $(reports run.log) == 1 ]] || fail "expected one report"
    grep -q "^tarnwick: EFIBInterBaseError: .*$lockdir: other users may write into it.*FIREBIRD_LOCK" run.log ||
      fail "the report does not say why"
    ;;

  no-client)
    lib=$(realpath /usr/lib/x86_64-linux-gnu/libfbclient.so.2 2>/dev/null) || skip "no client to hide"
    mount --bind /dev/null "$lib" || skip "cannot hide the client library"
    setup "$work/a" root
    # Command 2: renumbers and saves.
    eval "$("$tool" make "$work/a/plan.vsdx")"
    "$work/a/bin/tarnwick" --drawing "$work/a/plan.vsdx" 2 >run2.log 2>&1 || fail "command 2 failed"
    # Command 1: the About box, closed by its focused button (Esc presses
    # nothing there: the button is not the cancel button).
    start run1.log "$work/a/bin/tarnwick" --drawing "$work/a/plan.vsdx" 1
    w=$(window 'О библиотеке' "$app") || fail "no About box"
    xdotool windowfocus --sync "$w" key space || true
    ends "$app" 10
    [[ $rc == 0 ]] || fail "command 1 ended with $rc"
    # Commands 6 and 7: one report of the missing client, then the editor.
    editor "$work/a" root run6.log
    six=$app
    start run7.log "$work/a/bin/tarnwick" --drawing "$work/a/plan7.vsdx" 7
    seven=$app
    for run in 6 7; do
      [[ $run == 6 ]] && app=$six || app=$seven
      e=$(window 'Application Error' "$app") || fail "command $run: no error box"
      xdotool windowfocus --sync "$e" key Return || true
      w=$(window 'Редактор события' "$app") || fail "command $run: the editor did not open"
      sleep 0.5
      cancel "$w"
      ends "$app" 10
      [[ $rc == 0 ]] || fail "command $run ended with $rc"
      [[ $(reports run$run.log) == 1 ]] || fail "command $run: expected one report"
      grep -q '^tarnwick: EFIBInterBaseError: The Firebird client library is not installed' \
        run$run.log || fail "command $run: the report does not name the missing client"
    done
    ;;

  *) echo "unknown mode $mode"; exit 2 ;;
esac
echo "PASS $mode"
