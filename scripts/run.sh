#!/usr/bin/env bash
# Set-up, release build, and a start of the engine on the project's own small
# data set, which the build makes in <build>/data/base from data/base, the
# data generator and the compiled demo map. Extra arguments go to the engine, e.g. "+set developer 1".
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
# Without a sound server or a sound card (a container, a CI machine) the
# engine says so and goes on silently; choosing OpenAL's null device here
# spares it the failed open and its message.
if [ -z "${ALSOFT_DRIVERS:-}" ] && [ -z "${PULSE_SERVER:-}" ] &&
  [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1; then
  echo "run.sh: no sound device found; OpenAL plays to its null device (ALSOFT_DRIVERS=null)."
  export ALSOFT_DRIVERS=null
fi
exec "$BUILD/Vantrel" +set fs_basepath "$BUILD/data" +set fs_validateOfficialPaks 0 "$@"
