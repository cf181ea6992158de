#!/usr/bin/env bash
# Set-up, test build (AddressSanitizer + UndefinedBehaviorSanitizer), all tests.
# Windowed tests run under a private X server; sound tests use OpenAL's null device.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_TEST_BUILD:-$ROOT/build-test}"
JOBS="${JOBS:-$(nproc)}"

# A fresh clone reuses what another clone of the project already compiled:
# the cache sees paths under the project root relative to it and leaves the
# build folder out of the hash (debug info then names the first clone's folder).
export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1

bash "$ROOT/scripts/setup-deps.sh"

GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
if [ -f "$BUILD/CMakeCache.txt" ]; then
  GENERATOR=()
fi
# Line tables only (-g1): the sanitizers' reports still name the file and
# line of every frame, and the compiler skips the tracking of variables
# through the optimised code (about a seventh of the engine's compile time).
# -Og rather than -O1: a sixth to nearly half less compile time on the
# product's batches, for about a tenth more run time of the tests bound by
# the product's code (the game tests); the tests that wait for the program's
# window or loads hardly change.
cmake -S "$ROOT" -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
cmake --build "$BUILD" -j "$JOBS"

source "$ROOT/scripts/test-environment.sh"

cd "$BUILD"
"${TEST_X_SERVER[@]}" ctest --output-on-failure -j "$JOBS" "$@"
