#!/usr/bin/env bash
# Set-up, release build, and a start of the engine on the project's own small
# data set (data/). Extra arguments go to the engine, e.g. "+set developer 1".
# The engine chooses the save folder itself ($XDG_DATA_HOME/Vantrel, else
# ~/.local/share/Vantrel), so this script and the engine never disagree.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VANTREL_BUILD:-$ROOT/build-release}"

bash "$ROOT/scripts/setup-deps.sh"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

if [ ! -e "$BUILD/game_x64.so" ]; then
  echo "run.sh: the game module (game_x64.so) is not built yet;" \
    "the engine opens its window, names what is missing and stops with a failure."
fi
exec "$BUILD/Vantrel" +set fs_basepath "$ROOT/data" +set fs_validateOfficialPaks 0 "$@"
