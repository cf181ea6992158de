#!/usr/bin/env bash
# Finds the tests that fail now and then: runs the tests that drive the
# program (label "process": the process, window, fight, tour and bot tests)
# several times over in a random order, optionally on two cores beside a CPU
# hog, and names each test that failed and how often.
#
#   scripts/soak.sh [--repeat N] [--pin A,B] [--hog] [-- ctest arguments]
#
#   --repeat N   rounds (default 5); each round runs every selected test once,
#                the tests in a new random order, the cases of each program
#                shuffled as always
#   --pin A,B    the tests run on these cores only (taskset), JOBS (default
#                the count of the cores given) at a time
#   --hog        HOG_LOOPS (default 2) busy loops beside them, each on a core
#                outside the pinned ones; they end with the script, however
#                it ends
#   -- ...       ctest's own selection instead of "-L process", e.g.
#                -- -R 'game_fight|game_tour'
#
# It builds the test build first (run scripts/test.sh once to set it up).
# The log of each round is kept in <build>/soak/round-N.log. It ends with the
# failed tests and cases, each with the number of rounds it failed in, and
# exits 1 when any failed.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_TEST_BUILD:-$ROOT/build-test}"
ROUNDS=5
PIN=""
HOG=0
SELECTION=(-L process)

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p'
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --repeat) ROUNDS="${2:?--repeat needs a count}"; shift 2 ;;
    --pin) PIN="${2:?--pin needs cores, e.g. 0,1}"; shift 2 ;;
    --hog) HOG=1; shift ;;
    --) shift; SELECTION=("$@"); break ;;
    *) usage ;;
  esac
done

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  echo "no test build in $BUILD: run scripts/test.sh once first" >&2
  exit 2
fi
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}"

source "$ROOT/scripts/test-environment.sh"

runner=()
if [ -n "$PIN" ]; then
  runner=(taskset -c "$PIN")
  JOBS="${JOBS:-$(tr ',' '\n' <<< "$PIN" | wc -l)}"
fi
JOBS="${JOBS:-$(nproc)}"

hogs=()
stop_hogs() {
  if [ ${#hogs[@]} -gt 0 ]; then
    kill "${hogs[@]}" 2> /dev/null || true
    wait "${hogs[@]}" 2> /dev/null || true
  fi
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM

# The cores outside the pinned ones (all cores without --pin), in order.
free_cores() {
  local core
  for core in $(seq 0 $(($(nproc) - 1))); do
    case ",$PIN," in
      *",$core,"*) ;;
      *) echo "$core" ;;
    esac
  done
}

if [ "$HOG" -eq 1 ]; then
  mapfile -t cores < <(free_cores | head -n "${HOG_LOOPS:-2}")
  for core in "${cores[@]}"; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    hogs+=($!)
  done
  echo "soak: ${#hogs[@]} busy loops on cores ${cores[*]}"
fi

logs="$BUILD/soak"
mkdir -p "$logs"
rm -f "$logs"/round-*.log
for round in $(seq 1 "$ROUNDS"); do
  start=$SECONDS
  status=0
  (cd "$BUILD" && "${runner[@]}" "${TEST_X_SERVER[@]}" ctest --output-on-failure --schedule-random -j "$JOBS" \
    "${SELECTION[@]}") > "$logs/round-$round.log" 2>&1 || status=$?
  result="$(grep -E 'tests passed' "$logs/round-$round.log" || echo "ctest ended with status $status")"
  echo "soak: round $round of $ROUNDS: $result ($((SECONDS - start)) s)"
  if [ "$status" -ne 0 ] && ! grep -q '^The following tests FAILED:' "$logs/round-$round.log"; then
    echo "The following tests FAILED:" >> "$logs/round-$round.log"
    echo "  0 - ctest itself (status $status)" >> "$logs/round-$round.log"
  fi
done

# The tests under ctest's "The following tests FAILED:" ("12 - name (Failed)")
# and GoogleTest's "[  FAILED  ] Suite.Case" lines, each counted once a round.
failures_of_round() {
  awk '/^The following tests FAILED:/ { listed = 1; next }
       listed && match($0, /^[[:space:]]*[0-9]+ - /) { print "test " substr($0, RLENGTH + 1); next }
       match($0, /^\[  FAILED  \] [^ ,]+\.[^ ,]+/) { print "case " substr($0, 14, RLENGTH - 13) }' "$1" | sort -u
}
summary="$(
  for log in "$logs"/round-*.log; do
    failures_of_round "$log"
  done | sort | uniq -c | sort -rn
)"
if [ -z "$summary" ]; then
  echo "soak: no test failed in $ROUNDS rounds"
  exit 0
fi
echo "soak: failed (rounds out of $ROUNDS):"
echo "$summary"
exit 1
