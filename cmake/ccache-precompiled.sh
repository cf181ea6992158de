#!/bin/sh
# The compiler cache for a product target with a precompiled header of its
# own. The cache takes a compile that reads a precompiled header only when it
# may overlook the header's macros and time macros; a source that reads none
# (one that uses __DATE__ among them) keeps the strict setting, so its
# cached object never carries another day's date.
case " $* " in
  *" -include "*/cmake_pch.hxx" "*) CCACHE_SLOPPINESS=pch_defines,time_macros; export CCACHE_SLOPPINESS ;;
esac
exec "$@"
