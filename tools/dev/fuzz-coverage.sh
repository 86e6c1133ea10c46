#!/usr/bin/env bash
# Measures how much of the core the fuzz targets reach together: builds them with clang's
# source-based coverage in build/fuzz-coverage, runs each over its seeds and then fuzzes it for the
# given time (all targets side by side, each a process of its own), merges the profiles and prints
# llvm-cov's line coverage of every file of src/image, src/gbx and src/challenge, and the total.
#
#   tools/dev/fuzz-coverage.sh [--seconds N] [--jobs N]
#
#   --seconds N  fuzzing time of each target after its seeds (default 30)
#   --jobs N     build jobs (default 8)
#
# Needs clang++, libFuzzer (libclang-rt-14-dev, which scripts/install-deps installs) and
# llvm-profdata and llvm-cov (Debian package llvm-14: apt-get install llvm-14). New inputs and
# crash reports stay inside build/fuzz-coverage; the seed folders are only read.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=30
jobs=8
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    -h|--help) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "fuzz-coverage: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
done
case $seconds in ''|*[!0-9]*) echo "fuzz-coverage: --seconds takes a whole number" >&2; exit 2 ;; esac

# The unversioned names first, then Debian's versioned ones.
find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
  done
  return 1
}
profdata=$(find_tool llvm-profdata llvm-profdata-14) || {
  echo "fuzz-coverage: llvm-profdata is missing; install Debian's llvm-14 (apt-get install llvm-14)" >&2; exit 2; }
cov=$(find_tool llvm-cov llvm-cov-14) || {
  echo "fuzz-coverage: llvm-cov is missing; install Debian's llvm-14 (apt-get install llvm-14)" >&2; exit 2; }
command -v clang++ >/dev/null 2>&1 || { echo "fuzz-coverage: clang++ is missing (scripts/install-deps)" >&2; exit 2; }

build=build/fuzz-coverage
targets=(challenge_fuzz header_fuzz edit_fuzz lzo_fuzz identity_fuzz)
seed_folders=(challenge header edit lzo identity)

# No sanitizers: the counts are what is measured here, and the fuzzer gets further in the time.
coverage_flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVANE_CORE_ONLY=ON -DKORVANE_SANITIZE=OFF -DKORVANE_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="$coverage_flags" -DCMAKE_EXE_LINKER_FLAGS="$coverage_flags" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_seeds "${targets[@]}"

run=$build/coverage-run
rm -rf "$run"
mkdir -p "$run/profiles"
echo "== Fuzzing ${targets[*]} for $seconds s each, side by side"
pids=()
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  mkdir -p "$run/$target-corpus"
  LLVM_PROFILE_FILE="$run/profiles/$target-%p.profraw" \
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$run/$target-" "$run/$target-corpus" "$build/tests/fuzz/seeds/${seed_folders[$index]}" \
      >"$run/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  if ! wait "${pids[$index]}"; then
    echo "fuzz-coverage: $target stopped on a finding; see $run/$target.log" >&2
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/$target.log")
  echo "$target: ${runs:-?} inputs run, $(find "$run/$target-corpus" -type f | wc -l) new inputs kept"
done

"$profdata" merge -sparse "$run"/profiles/*.profraw -o "$run/fuzz.profdata"

# A file no target links would be missing from the report and flatter the total: the objects of the
# core's static library are given to llvm-cov as well, so every line of the core is counted.
objects=$run/core-objects
mkdir -p "$objects"
(cd "$objects" && ar xo "$OLDPWD/$build/tests/fuzz/libkorvane_core_fuzz.a")
object_arguments=()
for target in "${targets[@]:1}"; do
  object_arguments+=(-object "$build/bin/$target")
done
for object in "$objects"/*.o; do
  object_arguments+=(-object "$object")
done

echo "== Line coverage of the core by the fuzz targets together"
# llvm-cov warns of "mismatched data" for the empty records a unit writes of inline functions it
# never calls; it leaves those records out and counts the functions from the units that call them.
"$cov" report -instr-profile="$run/fuzz.profdata" "${object_arguments[@]}" \
  -show-region-summary=false -show-branch-summary=false -show-instantiation-summary=false \
  "$build/bin/${targets[0]}" src/image src/gbx src/challenge 2> >(grep -v 'functions have mismatched data' >&2) |
  sed "s|^$PWD/||"
exit $failed
