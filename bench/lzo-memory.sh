#!/usr/bin/env bash
# What a challenge whose header lies about its body's size costs korvane-gbx info and expand: a 16 MiB
# LZO1X body that expands to 16 MiB, declaring just under 4 GiB. Prints each command's wall-clock time,
# peak memory (maximum resident set, from /usr/bin/time -v) and exit status, and what it said.
# Then honest files of about 6 and 12 MB whose bodies expand to 850 and 1700 MiB: korvane-gbx info's
# time against bin/lzo_cat (liblzo2 alone, reading the same file), and its peak memory against the
# expanded size plus the file's.
#
#   bench/lzo-memory.sh [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --build)
      [ $# -ge 2 ] || { echo "lzo-memory.sh: --build needs a folder" >&2; exit 2; }
      build=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "lzo-memory.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for program in korvane-gbx make_lying_map lzo_cat; do
  [ -x "$build/bin/$program" ] || { echo "lzo-memory.sh: no $build/bin/$program; build first (scripts/build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "lzo-memory.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
map=$work/Lying.Challenge.Gbx
"$build/bin/make_lying_map" "$map"

# Runs korvane-gbx with the arguments given, the first of them its command, and prints the figures
# and the last line it wrote. The map is refused, so a failing exit is expected and reported, not fatal.
measure() {
  local command=("$build/bin/korvane-gbx" "$@")
  local status=0
  /usr/bin/time -v -o "$work/time" "${command[@]}" >"$work/out" 2>&1 || status=$?
  local said
  said=$(tail -n 1 "$work/out")
  said=${said//"$work/"/}
  # Passed through the environment: awk -v would read backslashes in them as escapes.
  said=$said name=$1 status=$status awk -F': ' '
    /Elapsed \(wall clock\) time/ { elapsed = $NF }
    /Maximum resident set size \(kbytes\)/ { peak = $NF }
    END {
      printf "korvane-gbx %s: %s, peak %.1f MiB, exit %d\n  %s\n", ENVIRON["name"], elapsed, peak / 1024,
             ENVIRON["status"], ENVIRON["said"]
    }' "$work/time"
}

measure info "$map"
measure expand "$map" -o "$work/Out.Challenge.Gbx"

# The honest files: the median of three runs of each command, its seconds and peak KiB.
median_run() {
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    runs+=("$(cat "$work/time")")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}
for expanded_mib in 850 1700; do
  honest=$work/Honest.Challenge.Gbx
  "$build/bin/make_lying_map" --honest "$expanded_mib" "$honest" >/dev/null
  file_bytes=$(stat -c %s "$honest")
  read -r tool_seconds tool_kib <<<"$(median_run "$build/bin/korvane-gbx" info "$honest")"
  read -r floor_seconds floor_kib <<<"$(median_run "$build/bin/lzo_cat" "$honest")"
  awk -v mib="$expanded_mib" -v file="$file_bytes" -v ts="$tool_seconds" -v tk="$tool_kib" \
      -v fs="$floor_seconds" -v fk="$floor_kib" 'BEGIN {
    need = mib * 1024 + file / 1024
    printf "honest %.1f MB file, %d MiB expanded: korvane-gbx info %.2f s, peak %.0f MiB (%.2fx expanded + file);", \
           file / 1e6, mib, ts, tk / 1024, tk / need
    printf " lzo_cat %.2f s, peak %.0f MiB; time %.2fx liblzo2 alone\n", fs, fk / 1024, ts / fs
  }'
  rm -f "$honest"
done
