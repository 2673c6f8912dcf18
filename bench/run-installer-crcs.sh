#!/usr/bin/env bash
# "setuptool script" over a setup script of COUNT file lines and a CRC list of as many
# lines (in the opposite order, the names in capitals with ".gz"), in the release build:
# the CPU time of the load, whose aim is under 2 s at 20,000; and every file of the
# listing has the CRC of its line. A measurement, not a test.
#   bash bench/run-installer-crcs.sh [runs] [counts]
# SETUPTOOL=<path> times another build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
counts=${2:-5000 10000 20000}
release_test_tool setuptool "${SETUPTOOL:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %12s %6s\n' lines "cpu ms" crcs
for count in $counts; do
  awk -v n="$count" 'BEGIN { printf "L:1\r\n"; for (i = 0; i < n; i++) printf "F:data\\file%d.txt:data\\file%d.txt\r\n", i, i }' \
    > "$work/setup.dat"
  awk -v n="$count" 'BEGIN { for (i = n - 1; i >= 0; i--) printf "DATA\\FILE%d.TXT.GZ %08x\r\n", i, i + 1 }' \
    > "$work/setup.crc"
  ms=$(best_cpu_ms "$runs" "$tool" script "$work/")
  # every file has the CRC of its own line (i + 1)
  given=$("$tool" script "$work/" 2> /dev/null |
    awk '/^file data\\file/ { split($2, p, "file"); sub(/\.txt$/, "", p[2]); sub(/^crc=/, "", $NF);
                              if (sprintf("%08x", p[2] + 1) == $NF) ok++ } END { print ok + 0 }')
  printf '%-8d %12d %6d\n' "$count" "$ms" "$given"
  [ "$given" = "$count" ] || { echo "not every file has its CRC" >&2; exit 1; }
done
