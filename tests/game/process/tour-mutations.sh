#!/usr/bin/env bash
# Shows that the tours (and the few process tests the list names) can fail:
# each line of the change list makes one change to a copy of the built data
# set and runs only the test that should catch it, which must then fail, and
# fail with the text the line names (the assertion meant to catch it, not some
# other breakage).
#
# Usage: tour-mutations.sh <folder of the test programs> <built data set (base)> <change list>
# A line of the list: test program, test filter, data file, sed expression, expected failure text, separated by
# tabs. Each change gets its own temporary folder, so the check may run beside anything else.
set -uo pipefail

PROGRAMS="$(cd "$1" && pwd)"
DATA="$(cd "$2" && pwd)"
LIST="$3"

failures=0
checked=0

# A copy of the data set made of links to the built files, with the one changed file written in full.
changed_copy() {
  local copy="$1" file="$2" expression="$3"
  cp -rs "$DATA" "$copy/base"
  rm "$copy/base/$file"
  sed -e "$expression" "$DATA/$file" >"$copy/base/$file"
  ! cmp -s "$DATA/$file" "$copy/base/$file"
}

check_change() {
  local program="$1" filter="$2" file="$3" expression="$4" expected="$5"
  local copy
  copy="$(mktemp -d "${TMPDIR:-/tmp}/tour-mutation.XXXXXX")"
  local name="$filter: $file: $expression"
  checked=$((checked + 1))
  if ! changed_copy "$copy" "$file" "$expression"; then
    echo "STALE   $name: the change matched nothing in the data set"
    failures=$((failures + 1))
  elif VANTREL_DEMO_DATA="$copy/base" "$PROGRAMS/$program" --gtest_brief=1 --gtest_filter="$filter" \
      >"$copy/run.log" 2>&1; then
    echo "MISSED  $name: the test passed with the change"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" "$copy/run.log"; then
    echo "OTHER   $name: the test failed, but without \"$expected\"; its output's end:"
    tail -n 40 "$copy/run.log"
    failures=$((failures + 1))
  else
    echo "CAUGHT  $name"
  fi
  rm -rf "$copy"
}

while IFS=$'\t' read -r program filter file expression expected; do
  case "$program" in '' | '#'*) continue ;; esac
  check_change "$program" "$filter" "$file" "$expression" "$expected"
done <"$LIST"

echo "$checked changes, $failures not caught as they should be"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
