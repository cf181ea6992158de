#!/usr/bin/env bash
# Builds the benchmarks (release, in build-bench) with the packaged libraries
# they compare against, and runs each one. Every program first checks that
# both sides give the same answers, then times them.
#   scripts/bench.sh            every benchmark, five repetitions each
#   scripts/bench.sh --quick    the shortest timing each program allows: does every one run?
#   scripts/bench.sh [--quick] Name ...   only these (e.g. ScriptRunBench)
# Ends with the list of programs that failed; exits 1 if any did.
# The benchmarks that draw open a window: run under xvfb-run when no display
# is set.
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

QUICK=()
if [ "${1:-}" = "--quick" ]; then
  QUICK=(--benchmark_min_time=0.01)
  shift
fi

bash "$ROOT/scripts/setup-deps.sh" "${BENCH_PACKAGES[@]}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON > /dev/null
# Only the benchmark programs (and what they need), not the test programs.
targets=()
if [ "$#" -gt 0 ]; then
  for name in "$@"; do
    targets+=("bench_$name")
  done
else
  mapfile -t targets < <(cmake --build "$BUILD" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | sort -u)
fi
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

programs=()
if [ "$#" -gt 0 ]; then
  for name in "$@"; do
    programs+=("$(find "$BUILD" -maxdepth 2 -type f -name "bench_$name" | head -n1)")
  done
else
  mapfile -t programs < <(find "$BUILD" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort)
fi

export ALSOFT_DRIVERS=null SDL_VIDEO_DRIVER="${SDL_VIDEO_DRIVER:-x11}"
run_one() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x900x24" "$@"
  else
    "$@"
  fi
}

failed=()
for program in "${programs[@]}"; do
  echo "== $(basename "$program")"
  # Each from its own folder: some read files beside them.
  if ! (cd "$(dirname "$program")" && run_one "$program" "${QUICK[@]}"); then
    failed+=("$(basename "$program")")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#programs[@]} benchmark programs ran"
