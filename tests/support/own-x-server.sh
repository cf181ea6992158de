#!/usr/bin/env bash
# Runs a test program under an X server of its own, so that display tests
# need not take turns on one server: no other program's window can take this
# one's key presses, focus changes or pointer. The server picks a free display
# number itself and tells it through a pipe once clients can connect.
# Key auto-repeat is off: a test holds a key until the picture answers, and
# on a slow machine that outlasts the repeat delay, so the program would see
# a stream of repeated presses the test never made.
# The server does not reset when its last client goes (-noreset): a reset
# clears a stop asked for while it runs, and the server then waited for
# good. It is asked again until it has gone, and killed if it will not.
# VANTREL_TEST_PRELOAD, when set, is the test program's LD_PRELOAD.
# Usage: own-x-server.sh <program> [arguments...]
set -u

dir="$(mktemp -d "${TMPDIR:-/tmp}/own-x-server.XXXXXX")"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r -noreset 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
stop_server() {
  for _ in $(seq 50); do
    kill "$server" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$server" 2>/dev/null
}
# A test stopped for its time stops its server too.
trap 'stop_server; rm -rf "$dir"; exit 143' TERM INT

read -r number <"$dir/display"
if [ -z "${number:-}" ]; then
  echo "own-x-server: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  wait "$server"
  rm -rf "$dir"
  exit 1
fi

DISPLAY=":$number" LD_PRELOAD="${VANTREL_TEST_PRELOAD:-}" "$@"
status=$?

stop_server
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
