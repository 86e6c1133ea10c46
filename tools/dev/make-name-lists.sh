#!/usr/bin/env bash
# Regenerates the block name lists that ship with the editor, data/Blocks-<Environment>.Lst: the
# game's block names of each environment merged with every block name found in the real maps,
# sorted byte for byte, one name a line, LF line ends.
#
#   tools/dev/make-name-lists.sh [path/to/korvane-gbx]
#
# The game's names come from $KORVANE_SHARED_DIR/blocknames/<Environment>.txt and the maps from
# $KORVANE_SHARED_DIR/maps (the shared folder beside the checkout by default). The maps are read
# by korvane-gbx names, so build it first (scripts/build).
set -euo pipefail
cd "$(dirname "$0")/../.."

tool=${1:-build/release/bin/korvane-gbx}
shared=${KORVANE_SHARED_DIR:-../shared}
environments=(Stadium Alpine Bay Coast Island Rally Speed)

if [ ! -x "$tool" ]; then
  echo "make-name-lists: $tool is not built; run scripts/build or give the tool's path" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The game's names are printable ASCII. A line holding anything else (a replacement character
# where a byte was lost in transcription) names no real block, so it is left out and reported.
for environment in "${environments[@]}"; do
  tr -d '\r' <"$shared/blocknames/$environment.txt" >"$work/$environment.txt"
  LC_ALL=C grep -vx '[ -~]*' "$work/$environment.txt" | sed "s/^/make-name-lists: $environment: left out: /" >&2 || true
  LC_ALL=C grep -x '[ -~][ -~]*' "$work/$environment.txt" | LC_ALL=C sort -u >"$work/Blocks-$environment.Lst"
done
"$tool" names "$shared/maps" -o "$work"

mkdir -p data
for environment in "${environments[@]}"; do
  cp "$work/Blocks-$environment.Lst" "data/Blocks-$environment.Lst"
done
wc -l data/Blocks-*.Lst
