#!/usr/bin/env bash
# The whole korvane-gbx blocks command on a map of 1,000,000 blocks saved as the game saves it (an
# LZO1X-1 body), against bin/lzo_cat, a program that only reads the same file, decompresses its body with
# liblzo2 and writes it to standard output: time in paired runs (output to /dev/null) and peak memory
# (maximum resident set, from /usr/bin/time -v), each against its floor and the expanded map's size.
#
#   bench/blocks-command.sh [--build DIR] [--blocks N] [--runs N] [--json]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
blocks=1000000
runs=15
declare -a extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --blocks) blocks=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --json) extra+=(--json); shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "blocks-command.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for program in korvane-gbx make_game_map lzo_cat; do
  [ -x "$build/bin/$program" ] || { echo "blocks-command.sh: no $build/bin/$program; build first (scripts/build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "blocks-command.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
map=$work/Big.Challenge.Gbx
expanded_bytes=$("$build/bin/make_game_map" "$map" "$blocks" | sed 's/.*expanded \([0-9]*\) bytes/\1/')

# One run of a command: its wall-clock seconds (to the microsecond, where /usr/bin/time gives
# hundredths) and its peak resident set in KiB, on one line.
measure() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }') $(cat "$work/time")"
}

: >"$work/tool" && : >"$work/floor"
for _ in $(seq 1 "$runs"); do
  measure "$build/bin/korvane-gbx" blocks "${extra[@]}" "$map" >>"$work/tool"
  measure "$build/bin/lzo_cat" "$map" >>"$work/floor"
done

# The median of a column of a file of runs.
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
tool_time=$(median "$work/tool" 1) floor_time=$(median "$work/floor" 1)
# Each pair ran back to back: the median of their ratios is steadier than the ratio of medians.
paste -d' ' "$work/tool" "$work/floor" | awk '{ print $1 / $3 }' >"$work/ratios"
pair_ratio=$(median "$work/ratios" 1)
tool_peak=$(median "$work/tool" 2) floor_peak=$(median "$work/floor" 2)
awk -v pr="$pair_ratio" -v tt="$tool_time" -v ft="$floor_time" -v tp="$tool_peak" -v fp="$floor_peak" -v ex="$expanded_bytes" \
    -v blocks="$blocks" -v runs="$runs" -v mode="${extra[*]:-text}" 'BEGIN {
  printf "korvane-gbx blocks (%s) on %d blocks, expanded map %.1f MiB, median of %d paired runs\n", mode, blocks, ex / 1048576, runs
  # The time target is the text form'"'"'s; --json writes nearly four times as many bytes and has none.
  target = mode == "text" ? "target 2x" : "no target for --json"
  printf "  time:  %.3f s against %.3f s for lzo_cat: %.2fx, paired runs %.2fx (%s)\n", tt, ft, (ft > 0 ? tt / ft : 0), pr, target
  printf "    baseline: lzo_cat reads the file, decompresses the body with liblzo2 and writes it: no blocks command does less\n"
  printf "  peak:  %.1f MiB against %.1f MiB for lzo_cat; %.2fx the expanded map (target 3x)\n", tp / 1024, fp / 1024, tp * 1024 / ex
}'
