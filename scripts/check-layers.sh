#!/usr/bin/env bash
# Fails when a file under src/ includes what its layer may not use, or (given a
# configured build folder) when a library links one it may not.
# Usage: scripts/check-layers.sh [BUILD_DIR]
#
# The layers, lowest first; each may use those below it, never those above:
#   platform/   the automation seam, the in-process drawing application
#               (drawapp/), the .vsdx container (vsdx/), the version reader,
#               strtoint. No Qt.
#   drawing/    event shapes, renumbering, predecessors. No Qt; uses only the
#               seam (platform/automation, platform/text, platform/error.h).
#   db/         the reference database and the rights record. Qt Core only;
#               reports to the user through db/warnings.h, shows nothing.
#   ui/         message boxes, the grid, form placement, the About box. Of the
#               data layer it knows only the warnings interface it shows.
#   select/     the selection dialog: a form over db/ and ui/.
#   editor/     the event editor.
#   cli/        the command line and the file backend.
#   app/        start-up.
#   tools/      the drawing-file tools (plan builder, stencil writer), above
#               the core; no Qt.
# The internals of the in-process application and of the .vsdx reader
# (platform/drawapp/, platform/vsdx/) are for platform/ itself and for the two
# that open and save drawing files: cli/ (the file backend) and tools/.
# Tests, benchmarks and fuzz targets are not checked: they reach in on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
failures=0

fail() {
  echo "check-layers: $*" >&2
  failures=$((failures + 1))
}

# The layer a source path belongs to.
layer_of() {
  case $1 in
    src/platform/*) echo platform ;;
    src/drawing/*) echo drawing ;;
    src/db/*) echo db ;;
    src/select/*) echo select ;;
    src/ui/*) echo ui ;;
    src/editor/*) echo editor ;;
    src/cli/*) echo cli ;;
    src/app/*) echo app ;;
    src/tools/*) echo tools ;;
    *) echo other ;;
  esac
}

# Prints why `inc` (an #include target) is forbidden in `layer`, or nothing.
forbidden() {
  local layer=$1 inc=$2 qt=0 internals=0
  case $inc in
    "<Q"* | "<qt"*) qt=1 ;;
  esac
  case $inc in
    '"platform/drawapp/'* | '"platform/vsdx/'*) internals=1 ;;
  esac
  case $layer in
    platform)
      [ $qt = 1 ] && echo "Qt in platform/"
      case $inc in '"drawing/'* | '"db/'* | '"select/'* | '"ui/'* | '"editor/'* | '"cli/'* | '"app/'* | '"tools/'*)
        echo "platform/ uses a layer above it" ;;
      esac ;;
    drawing)
      [ $qt = 1 ] && echo "Qt in drawing/"
      [ $internals = 1 ] && echo "drawing/ reaches into the drawing application's internals"
      case $inc in '"db/'* | '"select/'* | '"ui/'* | '"editor/'* | '"cli/'* | '"app/'* | '"tools/'*)
        echo "drawing/ uses a layer above it" ;;
      esac ;;
    db)
      [ $internals = 1 ] && echo "db/ reaches into the drawing application's internals"
      case $inc in '"ui/'* | '"editor/'* | '"cli/'* | '"app/'* | '"select/'* | '"tools/'*)
        echo "db/ uses a layer above it" ;;
      esac ;;
    ui)
      [ $internals = 1 ] && echo "ui/ reaches into the drawing application's internals"
      case $inc in
        '"db/warnings.h"' | '"db/date_text.h"') ;;
        '"db/'* | '"select/'* | '"editor/'* | '"cli/'* | '"app/'* | '"tools/'*) echo "ui/ uses a layer above it" ;;
      esac ;;
    select)
      [ $internals = 1 ] && echo "select/ reaches into the drawing application's internals"
      case $inc in '"editor/'* | '"cli/'* | '"app/'* | '"tools/'*)
        echo "select/ uses a layer above it" ;;
      esac ;;
    editor)
      [ $internals = 1 ] && echo "editor/ reaches into the drawing application's internals"
      case $inc in '"cli/'* | '"app/'* | '"tools/'*) echo "editor/ uses a layer above it" ;; esac ;;
    tools)
      [ $qt = 1 ] && echo "Qt in a drawing-file tool"
      case $inc in '"db/'* | '"select/'* | '"ui/'* | '"editor/'* | '"cli/'* | '"app/'*)
        echo "a drawing-file tool uses the program's Qt layers" ;;
      esac ;;
  esac
  return 0
}

# 1. Every #include line of the sources.
while IFS= read -r -d '' file; do
  layer=$(layer_of "$file")
  [ "$layer" = other ] && continue
  while IFS= read -r hit; do
    line=${hit%%:*}
    inc=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1/' <<<"$hit")
    why=$(forbidden "$layer" "$inc")
    [ -n "$why" ] && fail "$file:$line: #include $inc: $why"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done < <(git ls-files -z --cached --others --exclude-standard 'src/*.h' 'src/*.cpp')

# 2. The link graph of a configured build: which library links which.
if [ -n "$build" ]; then
  [ -f "$build/CMakeCache.txt" ] || { echo "check-layers: $build is not a configured build folder" >&2; exit 2; }
  dot=$(mktemp -d)
  trap 'rm -rf "$dot"' EXIT
  cmake -B "$build" --graphviz="$dot/graph.dot" >/dev/null
  # Lines "FROM TO" for every direct link.
  edges=$(awk '
    /\[ *label *= *"/ { match($0, /"node[0-9]+"/); id = substr($0, RSTART, RLENGTH)
                        match($0, /label *= *"[^"]*"/); l = substr($0, RSTART, RLENGTH)
                        sub(/label *= *"/, "", l); sub(/"$/, "", l); name[id] = l }
    / -> / { split($0, p, " -> "); from = p[1]; gsub(/[ \t]/, "", from)
             match(p[2], /"node[0-9]+"/); to = substr(p[2], RSTART, RLENGTH)
             e[++n] = from " " to }
    END { for (i = 1; i <= n; i++) { split(e[i], q, " "); print name[q[1]], name[q[2]] } }
  ' "$dot/graph.dot")
  above_platform='tw_drawing|tw_plan|tw_db|tw_db_warnings|tw_select|tw_ui|tw_editor|tw_app'
  internals='tw_drawapp|tw_vsdx'
  while read -r from to; do
    [ -n "$from" ] || continue
    why=
    case $from in
      tw_automation | tw_strtoint | tw_verblock | tw_version | tw_vsdx | tw_drawapp)
        [[ $to =~ ^($above_platform)$ ]] && why="platform/ links a layer above it"
        [[ $to == Qt6::* ]] && why="platform/ links Qt" ;;
      tw_drawing)
        [[ $to =~ ^(tw_plan|tw_db|tw_db_warnings|tw_select|tw_ui|tw_editor|tw_app|$internals)$ ]] &&
          why="drawing/ links what it may not use"
        [[ $to == Qt6::* ]] && why="drawing/ links Qt" ;;
      tw_db | tw_db_warnings)
        [[ $to =~ ^(tw_ui|tw_select|tw_editor|tw_app|$internals)$ ]] && why="db/ links what it may not use" ;;
      tw_ui)
        [[ $to =~ ^(tw_db|tw_select|tw_editor|tw_app|$internals)$ ]] && why="ui/ links what it may not use" ;;
      tw_select)
        [[ $to =~ ^(tw_editor|tw_app|$internals)$ ]] && why="select/ links what it may not use" ;;
      tw_editor)
        [[ $to =~ ^(tw_app|$internals)$ ]] && why="editor/ links what it may not use" ;;
    esac
    [ -n "$why" ] && fail "$from links $to: $why"
  done <<<"$edges"
fi

if [ $failures -gt 0 ]; then
  echo "check-layers: $failures forbidden use(s); the layers are written at the top of $0" >&2
  exit 1
fi
echo "check-layers: the layers hold"
