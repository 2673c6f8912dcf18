#!/usr/bin/env bash
# Names built to share one bucket, in the release build: KvScript setting 32,768 and
# 65,536 global variables, and configtool parsing a config of as many classes, beside as
# many ordinary names of the same length (tests/tools/namecraft.cpp builds them all):
#   fnv    names that share one hash under the former name hash (FNV-1a and a final
#          mix, steered a block at a time): they collide in every table of that hash
#   keyed  names that a reader of today's code searches for one bucket under a key that
#          he guesses (0, 0): the process's own key is another, drawn at its start
# Prints the CPU times and the ratio crafted/ordinary, whose aim is at most 2 (the fnv rows
# show it only for a build from before the keyed hash: KVSCRIPT and CONFIGTOOL). A
# measurement, not a test.
#   bash bench/run-names.sh [runs] [counts]
# KVSCRIPT=<path> and CONFIGTOOL=<path> time other builds (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
counts=${2:-32768 65536}
kvscript=${KVSCRIPT:-} configtool=${CONFIGTOOL:-}
targets=(namecraft)
[ -n "$kvscript" ] || targets+=(KvScript)
[ -n "$configtool" ] || targets+=(configtool)
build_release "${targets[@]}"
kvscript=${kvscript:-build/release/scripthost/KvScript}
configtool=${configtool:-build/release/tests/configtool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

crafted_head
for count in $counts; do
  for kind in ordinary fnv keyed; do
    crafted_names "$kind" "$count" > "$work/$kind.txt"
    awk '{ print $0 " = 1;" }' "$work/$kind.txt" > "$work/$kind.zqkvs"
    awk '{ print "class " $0 " {};" }' "$work/$kind.txt" > "$work/$kind.cfg"
  done
  ordinary=$(best_cpu_ms "$runs" "$kvscript" -q "$work/ordinary.zqkvs")
  for kind in fnv keyed; do
    crafted_row "$count" variables "$kind" "$(best_cpu_ms "$runs" "$kvscript" -q "$work/$kind.zqkvs")" "$ordinary"
  done
  ordinary=$(best_cpu_ms "$runs" "$configtool" parse "$work/ordinary.cfg")
  for kind in fnv keyed; do
    crafted_row "$count" classes "$kind" "$(best_cpu_ms "$runs" "$configtool" parse "$work/$kind.cfg")" "$ordinary"
  done
done
