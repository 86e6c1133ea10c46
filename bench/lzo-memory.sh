#!/usr/bin/env bash
# What a challenge whose header lies about its body's size costs korvane-gbx info and expand: a 16 MiB
# LZO1X body that expands to 16 MiB, declaring just under 4 GiB. Prints each command's wall-clock time
# and peak memory (maximum resident set, from /usr/bin/time -v) and what it said.
#
#   bench/lzo-memory.sh [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
[ "${1:-}" = "--build" ] && build=$2
for program in korvane-gbx make_lying_map; do
  [ -x "$build/bin/$program" ] || { echo "lzo-memory.sh: no $build/bin/$program; build first (scripts/build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "lzo-memory.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
map=$work/Lying.Challenge.Gbx
"$build/bin/make_lying_map" "$map"
for command in "info $map" "expand $map -o $work/Out.Challenge.Gbx"; do
  # shellcheck disable=SC2086 # the command's words are meant to split
  /usr/bin/time -v -o "$work/time" "$build/bin/korvane-gbx" $command >"$work/out" 2>&1 || true
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
  printf 'korvane-gbx %s: %s, peak %.1f MiB\n  %s\n' "${command%% *}" "$elapsed" "$(echo "$peak / 1024" | bc -l)" \
    "$(tail -1 "$work/out" | sed "s|$work/||g")"
done
