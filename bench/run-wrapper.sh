#!/usr/bin/env bash
# Times the README's first command on a later run, `bash tools/kvscript.sh
# examples/hello.zqkvs world` once the program is built: the check of the installed
# packages, the build's check that the program is current, and the run. One run first
# (which builds what is missing), then N timed runs; prints the shortest, the median and
# the longest wall time and the machine's load. A measurement, not a test: nothing here
# fails on a slow result.
#   bash bench/run-wrapper.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-20}
bash tools/kvscript.sh examples/hello.zqkvs world >/dev/null 2>&1
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  bash tools/kvscript.sh examples/hello.zqkvs world >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
printf 'later runs of tools/kvscript.sh: shortest %d ms, median %d ms, longest %d ms (%d runs; load %s)\n' \
  "${sorted[0]}" "${sorted[$((runs / 2))]}" "${sorted[$((runs - 1))]}" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
