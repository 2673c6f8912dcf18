#!/usr/bin/env bash
# Names built to collide: the time of KvScript (the release build) making 32,768 and
# 65,536 global variables whose names all hash alike under h = h * 33 + byte (blocks
# "az" and "c8"), beside as many ordinary names of the same length (blocks "ab" and
# "cd"), and their ratio; the aim is at most 2 at 32,768. A measurement, not a test.
#   bash bench/run-names.sh [runs]
# KVSCRIPT=<path> times another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
release_kvscript

printf '%-8s %12s %12s %8s\n' names "crafted ms" "ordinary ms" ratio
for count in 32768 65536; do
  crafted=$(best_ms "$runs" "$kvscript" -q -a bench/engine/names.zqkvs $count az c8)
  ordinary=$(best_ms "$runs" "$kvscript" -q -a bench/engine/names.zqkvs $count ab cd)
  awk -v n=$count -v c="$crafted" -v o="$ordinary" \
    'BEGIN { printf "%-8d %12d %12d %8.2f\n", n, c, o, (o > 0 ? c / o : 0) }'
done
