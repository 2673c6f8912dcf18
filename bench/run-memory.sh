#!/usr/bin/env bash
# Memory per number in a script array: the peak resident size of KvScript (the release
# build) filling an array of 1,000,000 numbers, less that of the same program without
# the array, divided by the count; Lua 5.4 beside it. A measurement, not a test.
#   bash bench/run-memory.sh
# KVSCRIPT=<path> measures another KvScript build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_kvscript

# Peak resident size in KiB (GNU time's %M).
peak_kib() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -1; }

count=1000000
printf '%-10s %14s %14s %12s\n' program "peak KiB" "empty KiB" "bytes/number"
for program in kvscript lua; do
  if [ $program = kvscript ]; then
    full=$(peak_kib "$kvscript" -q bench/memory/numbers.zqkvs)
    empty=$(peak_kib "$kvscript" -q bench/memory/empty.zqkvs)
  else
    full=$(peak_kib lua5.4 bench/memory/numbers.lua)
    empty=$(peak_kib lua5.4 bench/memory/empty.lua)
  fi
  awk -v p=$program -v f="$full" -v e="$empty" -v n=$count \
    'BEGIN { printf "%-10s %14d %14d %12.1f\n", p, f, e, (f - e) * 1024 / n }'
done
