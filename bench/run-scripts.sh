#!/usr/bin/env bash
# Times a handful of script workloads through KvScript (the release build) and the same
# programs in Lua 5.4, and prints each time and the ratio KvScript/Lua. Lua runs each
# program R times in one process (its scripts take R as their argument) and its time is
# the total divided by R, so that even its short runs are measured well. A measurement,
# not a test: nothing here fails on a slow result.
#   bash bench/run-scripts.sh [runs] [R]
# KVSCRIPT=<path> times another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
repeats=${2:-50}
release_kvscript


printf '%-14s %12s %12s %8s\n' workload "KvScript ms" "Lua ms" ratio
for script in bench/scripts/*.zqkvs; do
  name=$(basename "$script" .zqkvs)
  kv=$(best_us "$runs" "$kvscript" -q "$script")
  lua=$(best_us "$runs" lua5.4 "bench/scripts/$name.lua" "$repeats")
  awk -v n="$name" -v a="$kv" -v b="$lua" -v r="$repeats" 'BEGIN {
    l = b / r
    ratio = "-"
    if (l > 0) ratio = sprintf("%.1f", a / l)
    printf "%-14s %12.1f %12.2f %8s\n", n, a / 1000, l / 1000, ratio
  }'
done
