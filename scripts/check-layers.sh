#!/usr/bin/env bash
# The layers of ARCHITECTURE.md held as code. Fails when a file under src/
# includes what its layer may not use, or (given a configured build folder)
# when a library links what its layer may not use.
# Usage: scripts/check-layers.sh [BUILD_DIR]
#        scripts/check-layers.sh --self-test
# --self-test plants, in a copy of src/, one wrong include for every rule the
# table makes, and fails unless each of them fails the check (and the copy
# without them passes); it does the same with one wrong link per rule.
set -euo pipefail
cd "$(dirname "$0")/.."

# The table, lowest layer first; a layer is a folder of src/. Qt: none, core
# (Qt Core alone) or any. Libraries: std (the standard library alone) or any.
# May use: what its own includes and links may name, as paths below src/ (a
# folder ends in "/"). Each may use only layers below it.
#         layer    Qt    libraries  may use
LAYERS=(
  "platform  none  any  platform/"
  "drawing   none  std  drawing/ platform/automation/ platform/text/ platform/error.h"
  "tools     none  any  tools/ drawing/ platform/"
  "cli       none  any  cli/ drawing/ platform/"
  "db        core  any  db/ platform/automation/strtoint.h platform/error.h platform/process/"
  "ui        any   any  ui/ db/warnings.h db/date_text.h platform/"
  "select    any   any  select/ ui/ db/ platform/"
  "editor    any   any  editor/ select/ ui/ db/ drawing/ platform/"
  "app       any   any  app/ editor/ select/ ui/ db/ cli/ drawing/ platform/"
)
# The in-process drawing application's and the .vsdx reader's internals:
# for platform/ itself and the two that open and save drawing files, the
# command line's file backend and the drawing-file tools.
INTERNALS="platform/drawapp/ platform/vsdx/"
INTERNALS_USERS=" platform tools cli "
# Every library and program that src/ builds, by what it is built from.
LIBRARIES=(
  "tw_strtoint platform/automation/strtoint.h" "tw_automation platform/automation/"
  "tw_process platform/process/" "tw_vsdx platform/vsdx/" "tw_drawapp platform/drawapp/"
  "tw_verblock platform/version/" "tw_version platform/version/"
  "tw_mkverinfo platform/version/" "tw_utf16 platform/com/" "tw_com platform/com/"
  "tw_drawing drawing/" "tw_plan tools/" "tw_makeplan tools/" "tw_stencil tools/" "tw_cli cli/"
  "tw_db_warnings db/warnings.h" "tw_db db/" "tw_ui ui/" "tw_select select/" "tw_editor editor/"
  "tw_app app/" "tarnwick app/"
)

declare -A QT STD USES LIBPATH
for row in "${LAYERS[@]}"; do
  read -r layer qt std uses <<<"$row"
  QT[$layer]=$qt STD[$layer]=$std USES[$layer]=" $uses "
done
for row in "${LIBRARIES[@]}"; do
  read -r lib path <<<"$row"
  LIBPATH[$lib]=$path
done

# Qt's headers, to tell Qt Core's apart from the others.
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)
for dir in "$qt_headers" /usr/include/*/qt6 /usr/include/qt6; do
  if [ -d "$dir/QtCore" ]; then
    qt_headers=$dir
    break
  fi
done
[ -d "$qt_headers/QtCore" ] || qt_headers=

# The verdicts set `why` (empty when the use is allowed).

# `layer` uses the file or folder `target` (a path below src/).
judge_path() {
  local layer=$1 target=$2 prefix
  why=
  if [[ " $INTERNALS_USERS " != *" $layer "* ]]; then
    for prefix in $INTERNALS; do
      if [[ $target == "$prefix"* ]]; then
        why="$layer/ reaches into the drawing application's internals ($prefix)"
        return
      fi
    done
  fi
  for prefix in ${USES[$layer]}; do
    if [[ $prefix == */ && $target == "$prefix"* ]] || [[ $target == "$prefix" ]]; then return; fi
  done
  why="$layer/ may not use $target (it may use:${USES[$layer]% })"
}

# `layer` uses Qt: `module` is core or another.
judge_qt() {
  local layer=$1 module=$2
  why=
  case ${QT[$layer]} in
    none) why="Qt in $layer/" ;;
    core) [ "$module" = core ] || why="$layer/ uses Qt beyond Qt Core" ;;
  esac
}

# `layer` uses a library that is neither ours nor Qt.
judge_library() {
  why=
  [ "${STD[$1]}" = std ] && why="$1/ uses a library beyond the standard one ($2)"
  return 0
}

# Sets `found` to the layer of a path below src/ (its first folder); empty when none.
layer_of() {
  local first=${1%%/*}
  found=
  if [ "$first" != "$1" ] && [ -n "${QT[$first]:-}" ]; then found=$first; fi
}

# "a/b/../c" as "a/c".
normalize() {
  local part out=() IFS=/
  for part in $1; do
    case $part in
      '' | .) ;;
      ..) [ ${#out[@]} -gt 0 ] && unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  normalized="${out[*]}"
}

# 1. Every #include of the sources under the current folder's src/.
check_includes() {
  local failures=0 files hit file line mark inc dir target layer name
  mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  for file in "${files[@]}"; do
    layer_of "${file#src/}"
    if [ -z "$found" ]; then
      echo "check-layers: $file: src/${file#src/}: its folder is in no layer of the table" >&2
      failures=$((failures + 1))
    fi
  done
  local re='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"]'
  while IFS= read -r hit; do
    [[ $hit =~ $re ]] || continue
    file=${BASH_REMATCH[1]} line=${BASH_REMATCH[2]} mark=${BASH_REMATCH[3]} inc=${BASH_REMATCH[4]}
    layer_of "${file#src/}"
    layer=$found
    [ -n "$layer" ] || continue
    why=
    if [ "$mark" = '<' ]; then
      case $inc in
        Q* | q*)
          if [ "${QT[$layer]}" = core ]; then
            name=${inc#QtCore/}
            if [ -z "$qt_headers" ]; then
              why="no Qt headers to tell Qt Core's from the others by (qtpaths6)"
            elif [ -f "$qt_headers/QtCore/$name" ]; then
              judge_qt "$layer" core
            else
              judge_qt "$layer" other
            fi
          else
            judge_qt "$layer" other
          fi ;;
        *.* | */*) judge_library "$layer" "<$inc>" ;;
      esac
    else
      # As the compiler looks: beside the file, then below src/; a form's
      # generated header (ui_NAME.h) belongs with NAME.ui.
      dir=${file%/*}
      target=
      if [ -f "$dir/$inc" ]; then
        normalize "$dir/$inc"
        target=${normalized#src/}
      elif [ -f "src/$inc" ]; then
        normalize "$inc"
        target=$normalized
      elif [[ $inc == ui_*.h ]]; then
        name=${inc#ui_}
        [ -f "$dir/${name%.h}.ui" ] && target=${dir#src/}/
      fi
      if [ -z "$target" ]; then
        why="names no file below src/"
      else
        judge_path "$layer" "$target"
      fi
    fi
    if [ -n "$why" ]; then
      echo "check-layers: $file:$line: #include $mark$inc$([ "$mark" = '<' ] && echo '>' || echo '"'): $why" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${files[@]}" || true)
  return $((failures > 0 ? 1 : 0))
}

# 2. The table itself: each layer uses only those below it. The libraries:
# each built in the folder the table puts it in, and each of the table's
# built by src/.
check_table() {
  local failures=0 list lib name dir tabled seen=" " below=" " row layer use
  for row in "${LAYERS[@]}"; do
    read -r layer _ <<<"$row"
    below+="$layer "
    for use in ${USES[$layer]}; do
      layer_of "$use"
      if [[ $below != *" $found "* ]]; then
        echo "check-layers: the table lets $layer/ use $use, which is not below it" >&2
        failures=$((failures + 1))
      fi
    done
  done
  while IFS= read -r list; do
    dir=${list%%:*}
    name=${list#*:}
    dir=${dir#src/}
    dir=${dir%/CMakeLists.txt}
    seen+="$name "
    if [ -z "${LIBPATH[$name]:-}" ]; then
      echo "check-layers: src/$dir/CMakeLists.txt builds $name, which is in no layer of the table" >&2
      failures=$((failures + 1))
    else
      layer_of "${LIBPATH[$name]}"
      tabled=$found
      layer_of "$dir/"
      [ "$tabled" = "$found" ] && continue
      echo "check-layers: $name is built in src/$dir/, but the table puts it in ${LIBPATH[$name]}" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -rHoE --include=CMakeLists.txt '^[[:space:]]*add_(library|executable)\([A-Za-z0-9_]+' src |
    sed -E 's/:[[:space:]]*add_(library|executable)\(/:/')
  for lib in "${!LIBPATH[@]}"; do
    if [[ $seen != *" $lib "* ]]; then
      echo "check-layers: the table names $lib, which nothing in src/ builds" >&2
      failures=$((failures + 1))
    fi
  done
  return $((failures > 0 ? 1 : 0))
}

# 3. Links, as lines "FROM TO" on standard input: those of our libraries.
judge_link() {
  local from=$1 to=$2 layer
  why=
  [ -n "${LIBPATH[$from]:-}" ] || return 0
  layer_of "${LIBPATH[$from]}"
  layer=$found
  case $to in
    Qt6::moc | Qt6::uic | Qt6::rcc) ;;  # code generators, not libraries
    Qt6::Core) judge_qt "$layer" core ;;
    Qt6::*) judge_qt "$layer" other ;;
    *)
      if [ -n "${LIBPATH[$to]:-}" ]; then
        judge_path "$layer" "${LIBPATH[$to]}"
      elif [[ $to == tw_* ]]; then
        why="$to is in no layer of the table"
      else
        judge_library "$layer" "$to"
      fi ;;
  esac
}

check_links() {
  local failures=0 from to
  while read -r from to; do
    [ -n "$from" ] || continue
    judge_link "$from" "$to"
    if [ -n "$why" ]; then
      echo "check-layers: $from links $to: $why" >&2
      failures=$((failures + 1))
    fi
  done
  return $((failures > 0 ? 1 : 0))
}

# Lines "FROM TO" for every direct link of a configured build.
link_graph() {
  local build=$1 dot
  dot=$(mktemp -d)
  cmake -B "$build" --graphviz="$dot/graph.dot" >/dev/null
  awk '
    /\[ *label *= *"/ { match($0, /"node[0-9]+"/); id = substr($0, RSTART, RLENGTH)
                        match($0, /label *= *"[^"]*"/); l = substr($0, RSTART, RLENGTH)
                        sub(/label *= *"/, "", l); sub(/"$/, "", l); sub(/\\n.*/, "", l); name[id] = l }
    / -> / { split($0, p, " -> "); from = p[1]; gsub(/[ \t]/, "", from)
             match(p[2], /"node[0-9]+"/); to = substr(p[2], RSTART, RLENGTH)
             e[++n] = from " " to }
    END { for (i = 1; i <= n; i++) { split(e[i], q, " "); print name[q[1]], name[q[2]] } }
  ' "$dot/graph.dot"
  rm -rf "$dot"
}

# The self-test: every rule broken once, in a copy.
self_test() {
  local layer row unit header file planted plants=() missed=0 count=0 lib other first
  self_test_copy=$(mktemp -d)
  trap 'rm -rf "$self_test_copy"' EXIT
  cp -r src "$self_test_copy/src"
  cd "$self_test_copy"
  check_includes 2>/dev/null || { echo "check-layers: self-test: the unchanged copy fails" >&2; return 1; }

  # The includes to plant: per layer, into its first source file, Qt where
  # it may have none (or Qt Widgets where only Qt Core), a library where only
  # the standard one, and a header of every folder of src/ of which it may
  # not use everything: the first one it may not use.
  for row in "${LAYERS[@]}"; do
    read -r layer _ <<<"$row"
    file=$(find "src/$layer" -name '*.cpp' | sort | head -n1)
    case ${QT[$layer]} in
      none) plants+=("$file <QString>") ;;
      core) plants+=("$file <QWidget>") ;;
    esac
    [ "${STD[$layer]}" = std ] && plants+=("$file <pugixml.hpp>")
    while IFS= read -r unit; do
      for header in $(find "$unit" -maxdepth 1 -name '*.h' | sort); do
        judge_path "$layer" "${header#src/}"
        if [ -n "$why" ]; then
          plants+=("$file \"${header#src/}\"")
          break
        fi
      done
    done < <(find src -mindepth 1 -type d | sort; echo src/platform)
  done
  # A relative include is judged by the file it names.
  plants+=("src/db/query.cpp \"../ui/messages.h\"")

  for planted in "${plants[@]}"; do
    read -r file header <<<"$planted"
    count=$((count + 1))
    cp "$file" "$file.orig"
    printf '#include %s\n' "$header" >>"$file"
    if check_includes 2>/dev/null; then
      echo "check-layers: self-test: $file may #include $header, and its layer forbids it" >&2
      missed=$((missed + 1))
    fi
    mv "$file.orig" "$file"
  done

  # One link per rule: from each layer's first library to every library, Qt
  # module and other library it may not link.
  for row in "${LAYERS[@]}"; do
    read -r layer _ <<<"$row"
    first=
    for lib in "${LIBRARIES[@]}"; do
      read -r lib _ <<<"$lib"
      layer_of "${LIBPATH[$lib]}"
      [ "$found" = "$layer" ] && { first=$lib; break; }
    done
    for other in "${!LIBPATH[@]}" Qt6::Core Qt6::Widgets pugixml::pugixml; do
      judge_link "$first" "$other"
      [ -n "$why" ] || continue
      count=$((count + 1))
      if echo "$first $other" | check_links 2>/dev/null; then
        echo "check-layers: self-test: $first may link $other, and its layer forbids it" >&2
        missed=$((missed + 1))
      fi
    done
  done
  # And a link the table allows passes.
  echo "tw_ui tw_db_warnings" | check_links || missed=$((missed + 1))

  if [ $missed -gt 0 ]; then
    echo "check-layers: self-test: $missed of $count planted wrong uses were not caught" >&2
    return 1
  fi
  echo "check-layers: self-test: each of $count planted wrong uses fails the check"
}

if [ "${1:-}" = --self-test ]; then
  self_test
  exit
fi

status=0
check_includes || status=1
check_table || status=1
if [ -n "${1:-}" ]; then
  [ -f "$1/CMakeCache.txt" ] || { echo "check-layers: $1 is not a configured build folder" >&2; exit 2; }
  graph=$(link_graph "$1")
  check_links <<<"$graph" || status=1
fi
if [ $status -ne 0 ]; then
  echo "check-layers: forbidden uses; the table is at the top of $0 and in ARCHITECTURE.md" >&2
  exit 1
fi
echo "check-layers: the layers hold"
