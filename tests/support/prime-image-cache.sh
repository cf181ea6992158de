#!/usr/bin/env bash
# Fills the data set's image cache for the window tests: the real program
# loads every map of the data set once in a window and writes the binary
# images it builds into <cache>/baseve/generated. Each window test's engine
# then finds them through its working folder (the file system's first search
# path) instead of decoding, filtering and compressing every texture again at
# each start. An image whose source changed since is rebuilt from the source
# by the engine that loads it, as with any cache file.
# Usage: prime-image-cache.sh <program> <data root> <cache folder> <preload> <map>...
set -u
program=$1 data=$2 cache=$3 preload=$4
shift 4

rm -rf "$cache"
mkdir -p "$cache/baseve"
# Not a first start, as for the window tests: the machine's quality preset would choose other settings.
: >"$cache/baseve/config.spec"
arguments=(+set fs_basepath "$data" +set fs_savepath "$cache" +set fs_validateOfficialPaks 0
  +set com_skipRenderer 0 +set s_noSound 1 +set win_allowMultipleInstances 1
  +set r_fullscreen 0 +set r_windowWidth 320 +set r_windowHeight 240
  +set com_wipeSeconds 0 +set com_minLoadingMs 0)
for map in "$@"; do
  arguments+=(+map "$map")
done
arguments+=(+quit)

cd "$cache" || exit 1
LD_PRELOAD="$preload" "$program" "${arguments[@]}" >"$cache/prime.log" 2>&1
status=$?
for map in "$@"; do
  if ! grep -q " msec to load $map\$" "$cache/prime.log"; then
    echo "prime-image-cache: $map did not load" >&2
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  tail -n 200 "$cache/prime.log" >&2
  rm -rf "$cache"
  exit 1
fi
echo "image cache: $(find "$cache/baseve/generated" -name '*.bimage' | wc -l) files"
