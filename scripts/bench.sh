#!/usr/bin/env bash
# Builds the benchmarks (release, in build-bench) with the packaged libraries
# they compare against, and runs each one. Every program first checks that
# both sides give the same answers, then times them.
#   scripts/bench.sh            every benchmark, five repetitions each, medians reported
#   scripts/bench.sh --quick    the shortest timing each program allows, one repetition each
#                               (VANTREL_BENCH_QUICK): does every one run to the end?
#   scripts/bench.sh [--quick] Name ...   only these (e.g. ScriptRunBench)
# A program fails when it does not build, when it exits with an error (a
# check of its answers failed, or a benchmark stopped on one) or when it
# crashes. Ends with the list of programs that failed; exits 1 if any did.
# The benchmarks that draw open a window: run under xvfb-run when no display
# is set. A program still running after BENCH_TIMEOUT seconds (default an
# hour) is stopped and fails.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_BENCH_BUILD:-$ROOT/build-bench}"
JOBS="${JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

# The libraries the benchmarks measure ours against.
BENCH_PACKAGES=(
  libzip-dev libimgui-dev libbullet-dev libode-dev libsndfile1-dev libmuparser-dev
  libassimp-dev libavcodec-dev libavutil-dev libabsl-dev libunibreak-dev libcal3d12-dev
  libenet-dev liblua5.4-dev libmeshoptimizer-dev libcereal-dev libembree-dev
  libpolyclipping-dev libcgal-dev libboost-graph-dev libboost-dev librecast-dev
)

# Every program gets the same repetitions on its command line; a benchmark
# that sets its own in code keeps them (one each in a quick run, through
# VANTREL_BENCH_QUICK). With repetitions only the aggregates are reported and
# the median stands for each benchmark.
RUN_FLAGS=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
if [ "${1:-}" = "--quick" ]; then
  RUN_FLAGS=(--benchmark_min_time=0.01 --benchmark_repetitions=1)
  export VANTREL_BENCH_QUICK=1
  shift
fi

bash "$ROOT/scripts/setup-deps.sh" "${BENCH_PACKAGES[@]}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON > /dev/null
# Only the benchmark programs (and what they need), not the test programs:
# one for each bench/*.cpp, or the named ones. One the build does not define
# (its comparison library missing) fails like one that does not compile.
names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  mapfile -t names < <(find "$ROOT/bench" -maxdepth 1 -name '*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi
declare -A defined=()
while read -r target; do
  defined[$target]=1
done < <(ninja -C "$BUILD" -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): .*/\1/p')
failed=()
targets=()
for name in "${names[@]}"; do
  if [ -n "${defined[bench_$name]:-}" ]; then
    targets+=("bench_$name")
  else
    echo "== bench_$name is not defined by the build"
    failed+=("bench_$name")
  fi
done
# Build all that build (-k 0), so that one program that does not compile
# leaves the others to run; it is counted among the failed below.
built=1
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}" -- -k 0 || built=0
fi

programs=()
for target in "${targets[@]}"; do
  program="$(find "$BUILD" -maxdepth 2 -type f -name "$target" -perm -u+x -print -quit)"
  # After a failed build, each program is built again alone: one whose own
  # build fails would otherwise run stale.
  if [ -n "$program" ] && { [ "$built" = 1 ] || cmake --build "$BUILD" --target "$target" > /dev/null 2>&1; }; then
    programs+=("$program")
  else
    echo "== $target did not build"
    failed+=("$target")
  fi
done

export ALSOFT_DRIVERS=null SDL_VIDEO_DRIVER="${SDL_VIDEO_DRIVER:-x11}"
TIMEOUT="${BENCH_TIMEOUT:-3600}"
run_one() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x900x24" timeout "$TIMEOUT" "$@"
  else
    timeout "$TIMEOUT" "$@"
  fi
}

for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  # Each from its own folder: some read files beside them.
  if ! (cd "$(dirname "$program")" && run_one "$program" "${RUN_FLAGS[@]}"); then
    failed+=("$(basename "$program")")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#programs[@]} benchmark programs ran"
