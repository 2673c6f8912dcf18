#!/usr/bin/env bash
# A peer that a test program starts (tests/common/PeerProcess.hpp) ends with the program,
# whatever way that ends, and never holds the program's output. For each way of ending,
# peerprobe runs as a test program with its output into a pipe, as ctest runs a test:
# it starts its peer and ends, the peer still running. Then the reader of the pipe must
# see the output end, the peer must be gone, and it must have had none of the
# program's handles (its line is exactly "ready").
#
# Usage: run.sh PEERPROBE WORK [EMULATOR...]
set -u
probe=$1 work=$2
shift 2
emulator=("$@")
rm -rf "$work" && mkdir -p "$work" || exit 1
# A passing run never waits this long: the peer goes within a second of the program on
# a quiet machine. Under wine the output closes when the build's one wine server has
# handled the program's end, which a busy machine stretches as it stretches every test
# (a program that aborted left its output open 30 s at a load of 40 on 8 cores): the
# bound is the two minutes the other tests give the programs they wait for, and only
# ends a wait that would never end, early enough for the test to say what it found.
bound=120

# The processes whose command line holds the text (the peer's mark), without starting a
# process for each: the machine may run many.
holders() {
  local dir words
  for dir in /proc/[0-9]*; do
    mapfile -d "" words 2>/dev/null < "$dir/cmdline" || continue
    [[ "${words[*]}" == *"$1"* ]] && echo -n "${dir#/proc/} "
  done
}

# Waits (up to the bound) while the command holds.
wait_while() {
  local i
  for ((i = 0; i < bound * 10; i++)); do
    "$@" || return 0
    sleep 0.1
  done
  return 1
}
running() { kill -0 "$1" 2>/dev/null; }
peer_seen() { ! grep -q '^peer: ' "$1" && running "$2"; }
peer_left() { [ -n "$(holders "$1")" ]; }

failures=0
fail() {
  echo "$mode: $*"
  failures=$((failures + 1))
}
for mode in exit abort crash wait; do
  token=peerprobe-mark-$$-$mode
  pipe=$work/$mode.pipe log=$work/$mode.log
  mkfifo "$pipe"
  : > "$log"
  cat "$pipe" > "$log" &
  reader=$!
  "${emulator[@]}" "$probe" test "$mode" "$token" > "$pipe" 2>&1 &
  program=$!
  if [ "$mode" = wait ]; then
    # killed from outside once its peer runs, as ctest's limit kills a test
    wait_while peer_seen "$log" "$program"
    kill -KILL "$program"
  fi
  wait "$program" 2>/dev/null
  code=$?

  if ! wait_while running "$reader"; then
    fail "the program's output is still open $bound s after the program ended; held by: $(holders "$token")"
    kill "$reader"
  fi
  wait "$reader"
  if ! wait_while peer_left "$token"; then
    left=$(holders "$token")
    fail "the peer still runs $bound s after the program ended: $left"
    kill -KILL $left 2>/dev/null
  fi
  if ! tr -d '\r' < "$log" | grep -qx 'peer: ready'; then
    fail "no line 'peer: ready' (a peer that did not start, or that holds a handle of the program):"
    sed 's/^/    /' "$log"
  fi
  if { [ "$mode" = exit ] && [ $code != 0 ]; } || { [ "$mode" != exit ] && [ $code = 0 ]; }; then
    fail "the program ended with $code"
    sed 's/^/    /' "$log"
  fi
done
echo "peers: 4 ways for the program to end, $failures faults"
[ $failures = 0 ]
