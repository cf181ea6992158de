#!/bin/sh
# Runs a test program with the variable unset, as a run by hand outside ctest
# would, and passes when the program ends with status 1 naming the variable
# (not an abort, nor a run on a path that is not there).
#
#   expect-variable-named.sh VARIABLE PROGRAM [ARGUMENT ...]
variable="$1"
shift
output="$(env -u "$variable" "$@" 2>&1)"
status=$?
if [ "$status" -ne 1 ] || ! printf '%s\n' "$output" | grep -q "^$variable is not set"; then
  printf 'without %s the program ended with status %s:\n%s\n' "$variable" "$status" "$output"
  exit 1
fi
