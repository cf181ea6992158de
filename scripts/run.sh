#!/usr/bin/env bash
# Set-up and release build. The engine program itself is not built yet: for
# now this builds the libraries and reports what exists (see README).
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_BUILD:-$ROOT/build-release}"

bash "$ROOT/scripts/setup-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

if [ -x "$BUILD/Vantrel" ]; then
  exec "$BUILD/Vantrel" "$@"
fi
echo "run.sh: built the libraries in $BUILD; the Vantrel program does not exist yet (see README.md)."
