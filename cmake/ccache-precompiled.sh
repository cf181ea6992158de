#!/bin/sh
# The compiler cache for a target with a precompiled header.
#
# The cache takes a compile that reads a precompiled header only when it
# may overlook the header's macros and time macros; a source that reads none
# (one that uses __DATE__ among them) keeps the strict setting, so its
# cached object never carries another day's date.
#
# The header's own build removes the old header first. The compiler would
# otherwise read the stale one it finds beside the header's text, and the
# cache would key the new header on the old one rather than on the headers
# it lists: another clone whose old header is the same (both filled from
# the cache) would then be handed this clone's new one.
previous=""
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    case "$argument" in
      *.hxx.gch) rm -f "$argument" ;;
    esac
  fi
  previous="$argument"
done
case " $* " in
  *" -include "*/cmake_pch.hxx" "*) CCACHE_SLOPPINESS=pch_defines,time_macros; export CCACHE_SLOPPINESS ;;
esac
exec "$@"
