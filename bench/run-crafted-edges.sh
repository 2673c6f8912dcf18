#!/usr/bin/env bash
# Times "shadowLod true" on separate triangles numbered so that one edge of each shares a
# bucket of a standard table that hashes a number as itself (modelgrid's "bucketed"),
# beside the same triangles numbered at random ("scattered"): the planar split numbers
# every edge of the level in a table, and the tables of a level's numbers hash with the
# keyed mixer, so the two take about the same time. Prints the least CPU milliseconds of
# RUNS runs of each (the import alone taken off) and their ratio. A measurement, not a
# test.
#   bash bench/run-crafted-edges.sh [FACES...]   (117000 when left out)
# RUNS=<n> runs of each (3 when left out); KVSCRIPT=<path> and MODELGRID=<path> time
# other builds (a before and after).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_model_tools
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(117000)
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '_m = newLODObject; _ok = _m importZqTXT this; _ok\n' > "$work/import.zqkvs"
printf '_m = newLODObject; _ok = _m importZqTXT this; _o = getActiveObject _m; _o shadowLod true; _ok\n' \
  > "$work/shadow.zqkvs"
printf '%-8s %18s %18s %8s\n' faces "bucketed cpu ms" "scattered cpu ms" ratio
for n in "${sizes[@]}"; do
  declare -A ms=()
  for kind in bucketed scattered; do
    "$generator" "$work/$kind.txt" "$n" "$kind" || exit 1
    all=$(cd "$work" && best_cpu_ms "$runs" "$kvscript" -q shadow.zqkvs "$kind.txt")
    import=$(cd "$work" && best_cpu_ms "$runs" "$kvscript" -q import.zqkvs "$kind.txt")
    ms[$kind]=$((all > import ? all - import : 0))
  done
  awk -v n="$n" -v b="${ms[bucketed]}" -v s="${ms[scattered]}" \
    'BEGIN { printf "%-8d %18d %18d %8.2f\n", n, b, s, (s > 0 ? b / s : 0) }'
  unset ms
done
