#!/usr/bin/env bash
# Times the model commands that work over a whole level, through KvScript (the release
# build), on wavy quad grids (tests/tools/modelgrid.cpp: every second row of edges sharp)
# with every face and point selected. Each command runs once a size in a script that
# imports the grid, selects everything and runs it; the import alone is timed too and
# taken off. Times are CPU seconds (user and system) of the run, which a busy shared
# machine disturbs less than wall time. Prints the seconds for each size and the exponent between the first and the
# last size (1 is linear; n log n shows as about 1.1). A measurement, not a test.
#   bash bench/run-modelspeed.sh [FACES...]        (20000 80000 320000 when left out)
# RUNS=<n> takes the least of n runs of each (3 when left out).
# KVSCRIPT=<path> times another KvScript build; MODELGRID=<path> another generator;
# ONLY=<regex> times the commands whose names match; LIMIT=<seconds> stops a run after
# that long (default 300; such a run shows as ">LIMIT"). A command whose name ends in
# "(flat)" runs on the flat grid of the same size (modelgrid's "flat": one plane).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
kvscript=${KVSCRIPT:-} generator=${MODELGRID:-}
if [ -z "$kvscript" ] || [ -z "$generator" ]; then
  build_release KvScript modelgrid
  kvscript=${kvscript:-build/release/scripthost/KvScript}
  generator=${generator:-build/release/tests/modelgrid}
fi
kvscript=$(realpath "$kvscript") generator=$(realpath "$generator")
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20000 80000 320000)
limit=${LIMIT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name|statements run on the level _o, its model _m and the selection _s of everything
commands=(
  "simplifyPoly|simplifyPoly _o"
  "cleanDoublePoly|cleanDoublePoly _o"
  "UVFromPoly|UVFromPoly _o"
  "selectDoublePoly|selectDoublePoly _s"
  "squarizesel|_o callRuntime \"squarizesel\""
  "checkconvexcompo|_o callRuntime \"checkconvexcompo\""
  "checkconvexity|_o callRuntime \"checkconvexity\""
  "makesharp|_o callRuntime \"makesharp\""
  "makesharp+exportZqTXT_SG|_o callRuntime \"makesharp\"; _m exportZqTXT_SG \"out.txt\""
  "shadowLod|_o shadowLod false"
  "checkconvexcompo(flat)|_o callRuntime \"checkconvexcompo\""
  "facegraph|_o callRuntime \"facegraph\""
  "checkclosed|_o callRuntime \"checkclosed\""
  "mergePoints|_s mergePoints 0.5"
)

# seconds SCRIPT-BODY FILE: the least CPU seconds of RUNS runs (">limit" when one ran out
# of time)
seconds() {
  local best= t
  for _ in $(seq "${RUNS:-3}"); do
    t=$(once "$@")
    [[ "$t" == ">"* ]] && { echo "$t"; return; }
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# once SCRIPT-BODY FILE: CPU seconds of one run
once() {
  printf '_m = newLODObject; _ok = _m importZqTXT this; _o = getActiveObject _m; _s = newSelection _o; selectAll _s; _o save (_s as "_current"); %s; _ok\n' \
    "$1" > "$work/run.zqkvs"
  (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/time" timeout "$limit" "$kvscript" -q run.zqkvs "$2" >/dev/null 2>&1)
  local rc=$?
  if [ $rc -eq 124 ]; then echo ">$limit"; else tail -1 "$work/time" | awk '{ printf "%.3f\n", $1 + $2 }'; fi
}

for n in "${sizes[@]}"; do "$generator" "$work/grid$n.txt" "$n" || exit 1; done
declare -A base
for n in "${sizes[@]}"; do base[$n]=$(seconds "0" "grid$n.txt"); done
# the flat grids and their import, made when a command of them is timed
flat() {
  [ -e "$work/flat$1.txt" ] && return
  "$generator" "$work/flat$1.txt" "$1" flat || exit 1
  base[flat$1]=$(seconds "0" "flat$1.txt")
}
printf '%-26s' command; for n in "${sizes[@]}"; do printf ' %10s' "$n"; done; printf ' %9s\n' exponent
printf '%-26s' "(import and select)"; for n in "${sizes[@]}"; do printf ' %10s' "${base[$n]}"; done; printf '\n'
for c in "${commands[@]}"; do
  name=${c%%|*} body=${c#*|}
  [[ -z "${ONLY:-}" || "$name" =~ ${ONLY:-} ]] || continue
  printf '%-26s' "$name"
  times=()
  for n in "${sizes[@]}"; do
    grid=grid$n key=$n
    [[ "$name" == *"(flat)" ]] && flat "$n" && grid=flat$n key=flat$n
    t=$(seconds "$body" "$grid.txt")
    if [[ "$t" != ">"* ]]; then t=$(echo "t = $t - ${base[$key]}; if (t < 0.001) t = 0.001; t" | bc -l); fi
    times+=("$t")
    printf ' %10.3f' "$t" 2>/dev/null || printf ' %10s' "$t"
    [[ "$t" == ">"* ]] && break
  done
  first=${times[0]} last=${times[-1]}
  if [ ${#times[@]} -eq ${#sizes[@]} ] && [ ${#sizes[@]} -gt 1 ] && [[ "$last" != ">"* ]]; then
    awk -v a="$first" -v b="$last" -v m="${sizes[0]}" -v n="${sizes[-1]}" \
      'BEGIN { if (a < 0.02) printf " %9s\n", "-"; else printf " %9.2f\n", log(b / a) / log(n / m) }'
  else
    printf ' %9s\n' -
  fi
done
