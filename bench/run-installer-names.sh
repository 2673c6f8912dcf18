#!/usr/bin/env bash
# Data volumes and string tables whose names were built to share one value of
# h = h * 33 + byte (tests/tools/namecraft.cpp, kind h33: the hash that data bank entry
# names and string-table identifiers once had), beside as many ordinary names of the same
# length, read as the installer reads them, in the release build:
#   volume   setuptool copy of the last entry of volume 1 ("setup01.bin" in the source
#            folder): the volume's directory read into its table, the entry found and copied
#   strtab   setuptool strtab of the last identifier of a table "LANGUAGE,English" with a
#            line per identifier: the file read into the table, the identifier looked up
# Prints the CPU times and the ratio crafted/ordinary, whose aim is at most 2. A
# measurement, not a test.
#   bash bench/run-installer-names.sh [runs] [counts]
# SETUPTOOL=<path> times another build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
counts=${2:-65536 131072}
setuptool=${SETUPTOOL:-}
targets=(namecraft)
[ -n "$setuptool" ] || targets+=(setuptool)
build_release "${targets[@]}"
setuptool=${setuptool:-build/release/tests/setuptool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

crafted_head
for count in $counts; do
  crafted_names h33 "$count" > "$work/h33.txt"
  length=$(head -n 1 "$work/h33.txt" | tr -d '\n' | wc -c)
  crafted_names ordinary "$count" "$length" > "$work/ordinary.txt"
  declare -A ms=()
  for kind in ordinary h33; do
    mkdir -p "$work/$kind" "$work/$kind-install"
    build/release/tests/namecraft bank "$work/$kind.txt" "$work/$kind/setup01.bin"
    last=$(tail -n 1 "$work/$kind.txt")
    ms[$kind.volume]=$(best_cpu_ms "$runs" "$setuptool" copy "$work/$kind/" "$last" "$work/$kind-install" out.bin 1)
    { echo "LANGUAGE,English"; awk '{ print $0 ",text of " $0 }' "$work/$kind.txt"; } > "$work/$kind.csv"
    ms[$kind.strtab]=$(best_cpu_ms "$runs" "$setuptool" strtab "$work/$kind.csv" English "$last")
  done
  # The copy must have found the entry (its content is its name).
  [ "$(cat "$work/h33-install/out.bin")" = "$last" ] || { echo "the copy of $last failed" >&2; exit 1; }
  for what in volume strtab; do
    crafted_row "$count" "$what" h33 "${ms[h33.$what]}" "${ms[ordinary.$what]}"
  done
  rm -rf "${work:?}"/*
done
