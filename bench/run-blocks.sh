#!/usr/bin/env bash
# The memory of parsed blocks: the peak resident size and time of KvScript (the release
# build) running 8 MB of statements at the top level, inside three blocks and inside six
# (each "call {"), with the ratio to the top level (the aim: at most 1.5 inside six);
# then 100,000 blocks written inside each other, which end with the depth error (the
# aim: under 500 MB and 10 s). The scripts are written into a temporary folder. A
# measurement, not a test.
#   bash bench/run-blocks.sh
# KVSCRIPT=<path> measures another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_kvscript
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 645,277 statements of 13 characters, inside DEPTH blocks; the result is their count.
statements() { # DEPTH
  awk -v depth="$1" 'BEGIN {
    print "_s = 0;"
    for (i = 0; i < depth; i++) print "call {"
    for (i = 0; i < 645277; i++) print "_s = _s + 1;"
    for (i = 0; i < depth; i++) print "};"
    print "_s"
  }'
}
for depth in 0 3 6; do statements $depth > "$work/blocks$depth.zqkvs"; done
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "call {"; for (i = 0; i < 100000; i++) printf "}"; print "" }' \
  > "$work/nested.zqkvs"

# seconds and peak KiB of one run (its output and exit code ignored)
measure() { { /usr/bin/time -f '%e %M' "$kvscript" -q "$@" 2>&1 >/dev/null || true; } | tail -1; }

printf '%-16s %9s %10s %8s\n' case seconds "peak MiB" ratio
read -r _ flat < <(measure "$work/blocks0.zqkvs")
for c in blocks0 blocks3 blocks6 nested; do
  read -r seconds kib < <(measure "$work/$c.zqkvs")
  ratio=-
  [ $c != nested ] && ratio=$(awk -v a="$kib" -v b="$flat" 'BEGIN { printf "%.2f", a / b }')
  case $c in
    blocks0) name="top level" ;; blocks3) name="in 3 blocks" ;; blocks6) name="in 6 blocks" ;;
    nested) name="100,000 nested" ;;
  esac
  printf '%-16s %9s %10.1f %8s\n' "$name" "$seconds" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$ratio"
done
