#!/usr/bin/env bash
# Builds every libFuzzer target with clang in a build folder of its own and
# runs each for the given time, one after another.
#
#   scripts/fuzz.sh [seconds per target (60)] [target ...]
#
# Each target runs in <build>/fuzz-runs/<target>, growing the corpus there
# (seeded from tests/fuzz/corpus/<target> when that exists); an input that
# breaks a target is written there as crash-*, leak-* or timeout-*. The
# script ends with one line per target (executions a second and the result)
# and fails when any target found something.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-3}"
SECONDS_EACH="${1:-60}"
shift || true

# The compiler cache is shared with the other clones, as in the test build.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=ON \
  -DVANTREL_PLATFORM_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$BUILD/tests/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi

export ALSOFT_DRIVERS=null
export VANTREL_TEST_DATA="$ROOT/tests/data"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

summary=()
failed=0
for target in "${targets[@]}"; do
  run="$BUILD/fuzz-runs/$target"
  mkdir -p "$run/corpus"
  seeds=()
  if [ -d "$ROOT/tests/fuzz/corpus/$target" ]; then
    seeds=("$ROOT/tests/fuzz/corpus/$target")
  fi
  dictionary=()
  case "$target" in
    fuzz_script_*) dictionary=(-dict="$ROOT/tests/fuzz/script.dict") ;;
  esac
  echo "== $target: $SECONDS_EACH s"
  status=0
  (cd "$run" && "$BUILD/tests/fuzz/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    "${dictionary[@]}" corpus "${seeds[@]}") > "$run/log.txt" 2>&1 || status=$?
  speed="$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$run/log.txt" | tail -1)"
  if [ "$status" -eq 0 ]; then
    summary+=("$target: ${speed:-?} exec/s, nothing found")
  else
    failed=1
    summary+=("$target: ${speed:-?} exec/s, FOUND (exit $status; see $run/log.txt)")
  fi
done

printf '%s\n' "${summary[@]}"
exit "$failed"
