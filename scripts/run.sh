#!/usr/bin/env bash
# Set-up, release build, and a start of the engine on the project's own small
# data set (data/). Extra arguments go to the engine, e.g. "+set developer 1".
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_BUILD:-$ROOT/build-release}"
SAVE="${XDG_DATA_HOME:-$HOME/.local/share}/vantrel"

bash "$ROOT/scripts/setup-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

mkdir -p "$SAVE"
if [ ! -e "$BUILD/game_x64.so" ]; then
  echo "run.sh: the game module (game_x64.so) is not built yet; the engine stops after its services start."
fi
exec "$BUILD/Vantrel" +set fs_basepath "$ROOT/data" +set fs_savepath "$SAVE" +set fs_validateOfficialPaks 0 "$@"
