#!/usr/bin/env bash
# Runs each test program given with KORVANE_SHARED_DIR pointing at a missing folder and at an empty
# one: each must pass, and its tests that read the real maps must skip with the one line that names
# the folder looked in. Fails with the program's output otherwise.
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty/maps"
status=0
for shared in "$work/missing" "$work/empty"; do
  note="no real maps (*.Gbx) in $shared/maps: set KORVANE_SHARED_DIR to a folder whose maps/ holds some"
  for program in "$@"; do
    name=$(basename "$program")
    output=$(KORVANE_SHARED_DIR=$shared QT_QPA_PLATFORM=offscreen "$program" 2>&1)
    code=$?
    if [ "$code" -ne 0 ]; then
      printf '%s with KORVANE_SHARED_DIR=%s: exit %d\n%s\n' "$name" "$shared" "$code" "$output"
      status=1
    elif ! grep -qF -- "$note" <<<"$output"; then
      printf '%s with KORVANE_SHARED_DIR=%s: no test skipped for want of real maps\n%s\n' "$name" "$shared" "$output"
      status=1
    else
      echo "$name with KORVANE_SHARED_DIR=$shared: passed, $(grep -cF -- "$note" <<<"$output") skipped for want of real maps"
    fi
  done
done
exit $status
