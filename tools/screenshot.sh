#!/usr/bin/env bash
# Takes a picture of the editor's window under a virtual X display (Xvfb), with no person and no desktop.
#
#   tools/screenshot.sh [options] [OUTPUT.png]        (default OUTPUT: korvane.png)
#
#   --build DIR     build folder holding bin/korvane-screenshot (default: build/release, built by scripts/build)
#   --open FILE     open this challenge first, as `korvane FILE` does; a map compressed as the game
#                   saves it is opened expanded (the question is answered Yes)
#   --map FILE      the same as --open
#   --select LINE   then select this line of the block list as a person would (line 1 is block 0)
#   --select-blocks LIST  then select these blocks ("3,7-12", block numbers as the list shows them)
#   --page CAPTION  then show the page of this caption ("Summary", "Mapping Zone", "Map")
#   --select-cells X0,Y0,X1,Y1  then, on the Map page, select every block in these cells as a dragged rectangle does
#   --compare FILE  then compare the open challenge with FILE (Challenge > Compare With...), on the Map page
#   --difference N  then select line N of the differences (from 0), as a person would
#   --menu          then open the Challenge menu
#   --about         then open the about box
#   --wait SECONDS  how long to let the window settle before the picture (default 1.5)
#
# The picture is the virtual screen cropped to the windows on it. bin/korvane-screenshot is the editor's
# window started with the editor's own command line, then brought to the state asked for.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
output=korvane.png
open_file=""
wait_seconds=1.5
declare -a requests=()

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --open|--map) open_file=$2; shift 2 ;;
    --select) requests+=(--select "$2"); shift 2 ;;
    --select-blocks) requests+=(--select-blocks "$2"); shift 2 ;;
    --page) requests+=(--page "$2"); shift 2 ;;
    --select-cells) requests+=(--select-cells "$2"); shift 2 ;;
    --compare) requests+=(--compare "$(realpath "$2")"); shift 2 ;;
    --difference) requests+=(--difference "$2"); shift 2 ;;
    --menu) requests+=(--menu); shift ;;
    --about) requests+=(--about); shift ;;
    --wait) wait_seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "screenshot.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) output=$1; shift ;;
  esac
done

editor=$build/bin/korvane-screenshot
if [ ! -x "$editor" ]; then
  echo "screenshot.sh: no editor at $editor; build it first (scripts/build) or give --build DIR" >&2
  exit 1
fi
for tool in xvfb-run xwininfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshot.sh: $tool is missing; scripts/install-deps installs it" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$open_file" ]; then
  requests+=("$(realpath "$open_file")")
fi

# Runs inside the virtual display: start the editor, wait for its window, let it settle, take the picture.
cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
editor=$1 picture=$2 wait_seconds=$3
shift 3
env HOME="$PICTURE_HOME" QT_QPA_PLATFORM=xcb "$editor" "$@" &
editor_pid=$!
for _ in $(seq 1 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q 'TMNF/TMUF Korvane Light'; then break; fi
  sleep 0.1
done
sleep "$wait_seconds"
import -window root "$picture"
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
INSIDE
chmod +x "$work/inside.sh"

mkdir -p "$work/home"
PICTURE_HOME=$work/home xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$work/inside.sh" "$editor" "$work/root.png" "$wait_seconds" "${requests[@]}"
# The screen's background is black: crop it away, leaving the windows.
convert "$work/root.png" -trim +repage "$output"
echo "$output"
