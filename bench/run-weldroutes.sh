#!/usr/bin/env bash
# Times the welding by its two routes side by side: the plain passes over every point and
# the passes as the commands make them (each choosing between binning every point and
# revisiting what changed), on modelgrid's levels (tests/tools/modelgrid.cpp) through
# weldrun (bench/modelgeom/weldrun.cpp), which welds every point of the level as
# "_s mergePoints <distance>" does on a selection of everything. For each case it prints
# the CPU seconds of the welding (the least of RUNS runs of each route, in turn) and the
# peak memory of the whole run (/usr/bin/time), with the ratio of the chosen route to the
# plain one. A measurement, not a test.
#   bash bench/run-weldroutes.sh [CASE...]    (CASE: kind:faces:distance; the list below
#                                              when left out)
# RUNS=<n> runs of each (2 when left out); LIMIT=<seconds> stops a run after that long
# (default 600; such a run shows as ">LIMIT"); ROUTES="chosen" times the chosen route
# alone (for levels on which the plain passes take too long).
# INSTRUCTIONS=1 counts instead the instructions of the welding (valgrind's callgrind, the
# import left out) by each route, and for the chosen route the share of each way of
# making a pass: binning every point ("bin"), binning the points into new cells to keep
# ("new"), and catching kept cells up and revisiting what changed ("kept"); the rest is
# the welds of the revisiting passes, listing the points and the result step.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
build_release weldrun modelgrid
weldrun=$root/build/release/bench/weldrun generator=$root/build/release/tests/modelgrid
limit=${LIMIT:-600} runs=${RUNS:-2} routes=(${ROUTES:-plain chosen})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=("$@")
# ordinary levels (a field of boxes, the wavy grid, the sloping strip), every point into
# one on the unwelded grid, crowds of close copies (distinct, jitter), crowds of exact
# copies (crowd, denserim: small, for the plain passes take about the square of their
# copies; ROUTES=chosen times the large ones), the spheres whose points crowd near a pole
# (many passes of a few welds each, where kept cells pay), and the points whose cells
# saturate
[ ${#cases[@]} -gt 0 ] || cases=(pieces:320000:0.5 wavy:320000:0.5 slope:320000:0.5 unwelded:80000:1000
  distinct:20000:0.5 jitter:2000:0.001 crowd:5000:0.5 denserim:5000:0.5 quadsphere:80000:0.5
  hemisphere:80000:0.5 far:32:0.01)

# run ROUTE FILE DISTANCE: "seconds kilobytes" of one run (">limit" when it ran out)
run() {
  timeout "$limit" /usr/bin/time -f '%M' -o "$work/mem" "$weldrun" "$2" "$3" "$1" > "$work/out" 2>/dev/null
  [ $? -eq 124 ] && { echo ">$limit -"; return; }
  echo "$(awk '{ print $(NF - 1) }' "$work/out") $(tail -1 "$work/mem")"
}

# instructions ROUTE FILE DISTANCE: the callgrind profile of the welding into $work/profile
instructions() {
  valgrind --tool=callgrind --toggle-collect='KorvaneLib::MergePoints*' --callgrind-out-file="$work/profile" \
    "$weldrun" "$2" "$3" "$1" > /dev/null 2>&1
}
# share FUNCTION: the percentage of the profile's instructions within the function
share() {
  callgrind_annotate --inclusive=yes --threshold=100 "$work/profile" 2>/dev/null |
    awk -v f="$1" -v total="$total" \
      'index($0, f "(") { gsub(",", "", $1); n += $1 } END { printf "%.1f", (total > 0 ? 100 * n / total : 0) }' 
}
if [ -n "${INSTRUCTIONS:-}" ]; then
  command -v valgrind > /dev/null || { echo "valgrind is missing (apt-get install valgrind)"; exit 1; }
  printf '%-24s %15s %15s %7s %6s %6s %6s\n' case "plain instr" "chosen instr" ratio "bin%" "new%" "kept%"
  for c in "${cases[@]}"; do
    IFS=: read -r kind faces distance <<< "$c"
    "$generator" "$work/level.txt" "$faces" "$kind" || exit 1
    declare -A count=()
    for r in plain chosen; do
      instructions "$r" "$work/level.txt" "$distance"
      count[$r]=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/profile")
    done
    total=${count[chosen]}
    printf '%-24s %15s %15s %7.2f %6s %6s %6s\n' "$c" "${count[plain]}" "$total" \
      "$(echo "$total / ${count[plain]}" | bc -l)" "$(share BinningPass)" "$(share FreshCells)" \
      "$(share CatchUpAndRevisit)"
    unset count
  done
  exit 0
fi

printf '%-24s' case; for r in "${routes[@]}"; do printf ' %12s %10s' "$r s" "$r MB"; done; printf ' %7s %7s\n' "time" "memory"
for c in "${cases[@]}"; do
  IFS=: read -r kind faces distance <<< "$c"
  "$generator" "$work/level.txt" "$faces" "$kind" || exit 1
  declare -A best=() peak=()
  for _ in $(seq "$runs"); do
    for r in "${routes[@]}"; do
      read -r s kb <<< "$(run "$r" "$work/level.txt" "$distance")"
      # (a run that ran out counts only where no run of the route ended)
      if [[ "$s" == ">"* ]]; then [ -n "${best[$r]:-}" ] || best[$r]=$s; continue; fi
      if [ -z "${best[$r]:-}" ] || [[ "${best[$r]}" == ">"* ]] || [ "$(echo "$s < ${best[$r]}" | bc -l)" = 1 ]; then best[$r]=$s; fi
      if [ -z "${peak[$r]:-}" ] || [ "$kb" -lt "${peak[$r]}" ]; then peak[$r]=$kb; fi
    done
  done
  printf '%-24s' "$c"
  for r in "${routes[@]}"; do printf ' %12s %10s' "${best[$r]}" "$(( ${peak[$r]:-0} / 1024 ))"; done
  if [ ${#routes[@]} -eq 2 ] && [ -n "${peak[plain]:-}" ] && [ -n "${peak[chosen]:-}" ] &&
    [[ "${best[plain]:-}" != ">"* && "${best[chosen]:-}" != ">"* ]]; then
    awk -v a="${best[chosen]}" -v b="${best[plain]}" -v m="${peak[chosen]}" -v n="${peak[plain]}" \
      'BEGIN { printf " %7.2f %7.2f\n", (b > 0.0005 ? a / b : 1), m / n }'
  else
    printf '\n'
  fi
  unset best peak
done
