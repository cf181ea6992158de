#!/usr/bin/env bash
# Builds the libFuzzer targets (every one, or the ones named) with clang in
# a build folder of its own and runs each for the given time, PARALLEL (1) of
# them at a time, each on one core.
#
#   [PARALLEL=n] [FORK=n] [INPUT_TIMEOUT=s] [RSS_LIMIT_MB=mb] \
#     scripts/fuzz.sh [seconds per target (60)] [target ...]
#
# Each target runs in <build>/fuzz-runs/<target>, growing the corpus there
# (seeded from tests/fuzz/corpus/<target> when that exists); an input that
# breaks a target is written there as crash-*, leak-*, timeout-* or oom-*.
# An input that runs longer than INPUT_TIMEOUT seconds (25) counts as a hang
# and one that takes more than RSS_LIMIT_MB (2048) of memory as a finding.
# A target stops at its first finding, unless FORK=n runs it as n child
# processes that go on past findings (each on a core of its own). The script
# ends with one line per target (executions a second and the result) and
# fails when any target found something.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-3}"
PARALLEL="${PARALLEL:-1}"
FORK="${FORK:-0}"
INPUT_TIMEOUT="${INPUT_TIMEOUT:-25}"
RSS_LIMIT_MB="${RSS_LIMIT_MB:-2048}"
SECONDS_EACH="${1:-60}"
shift || true

# The compiler cache is shared with the other clones, as in the test build.
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=ON \
  -DVANTREL_PLATFORM_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" > /dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$BUILD" -j "$JOBS" --target fuzz
  mapfile -t targets < <(find "$BUILD/tests/fuzz" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
else
  cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
fi

limits=(-timeout="$INPUT_TIMEOUT" -rss_limit_mb="$RSS_LIMIT_MB")
if [ "$FORK" -gt 0 ]; then
  limits+=(-fork="$FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

export ALSOFT_DRIVERS=null
export VANTREL_TEST_DATA="$ROOT/tests/data"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# How many inputs that broke a target its run folder holds; a forked run goes
# on past them with status 0.
findings() {
  find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}

# Runs one target and leaves its summary line in <run>/result.
run_target() {
  local target="$1"
  local run="$BUILD/fuzz-runs/$target"
  mkdir -p "$run/corpus"
  local seeds=()
  if [ -d "$ROOT/tests/fuzz/corpus/$target" ]; then
    seeds=("$ROOT/tests/fuzz/corpus/$target")
  fi
  local dictionary=()
  case "$target" in
    fuzz_script_*) dictionary=(-dict="$ROOT/tests/fuzz/script.dict") ;;
  esac
  echo "== $target: $SECONDS_EACH s"
  local status=0
  local before
  before="$(findings "$run")"
  (cd "$run" && "$BUILD/tests/fuzz/$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    "${limits[@]}" "${dictionary[@]}" corpus "${seeds[@]}") > "$run/log.txt" 2>&1 || status=$?
  local runs speed found
  runs="$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$run/log.txt" | tail -1)"
  speed="$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$run/log.txt" | tail -1)"
  if [ -z "$runs" ]; then
    # A forked run reports its executions in its progress lines only.
    runs="$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$run/log.txt" | tail -1)"
  fi
  found=$(($(findings "$run") - before))
  if [ "$status" -eq 0 ] && [ "$found" -eq 0 ]; then
    echo "$target: ${runs:-?} runs, ${speed:-?} exec/s, nothing found" > "$run/result"
  else
    echo "$target: ${runs:-?} runs, ${speed:-?} exec/s, FOUND ($found new inputs, exit $status; see $run)" \
      > "$run/result"
  fi
}

for target in "${targets[@]}"; do
  rm -f "$BUILD/fuzz-runs/$target/result"
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
    wait -n || true
  done
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  result="$BUILD/fuzz-runs/$target/result"
  if [ ! -f "$result" ]; then
    echo "$target: did not finish"
    failed=1
  elif cat "$result" && grep -q FOUND "$result"; then
    failed=1
  fi
done
exit "$failed"
