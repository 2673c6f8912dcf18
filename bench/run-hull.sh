#!/usr/bin/env bash
# Times the convex hull of closed shapes (createcompo and compoconvexhull through KvScript,
# the release build) beside qhull's convex hull of the same points (Debian's qhull-bin,
# `qconvex s`, its own "CPU seconds to compute hull (after input)"), and prints the
# ratio. KvScript's time is the least CPU seconds (user and system) of RUNS runs, less the
# least of the import alone, timed in turn with them; qhull's the least of RUNS. The
# shapes are modelgrid's levels (tests/tools/modelgrid.cpp): the closed sphere of quads
# and the closed shapes of tests/tools/ClosedShapes.hpp. The last column is hullcheck's
# word on the same level (tests/tools/hullcheck.cpp): "yes" when the hull is closed and
# holds every point. A measurement, not a test.
#   bash bench/run-hull.sh [FACES...]        (80000 320000 when left out)
# KINDS=<kinds> the shapes (default: icosphere quadsphere torus cylinder roundbox building
# blob noisy; the inputs hard for the hull, jitterico latlong800 farflung twincloud twinfar twincopies, are
# there to be named, the middle two of one size whatever FACES); RUNS=<n> runs of each (2
# when left out); KVSCRIPT=<path> times another KvScript build, MODELGRID=<path> another
# generator, HULLCHECK=<path> checks with another hullcheck; LIMIT=<seconds> stops a run after
# that long (default 600). CALLGRIND=1 prints, in place of the times, the instructions of
# the hull alone (ComponentConvexHull, counted by valgrind's callgrind, one run each): the
# figure that stays put on a busy machine, by which the hull's tuning is judged
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_model_tools
hullcheck=${HULLCHECK:-}
if [ -z "$hullcheck" ]; then
  build_release hullcheck
  hullcheck=build/release/tests/hullcheck
fi
hullcheck=$(realpath "$hullcheck")
callgrind=${CALLGRIND:-}
if [ -n "$callgrind" ]; then
  command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 1; }
else
  command -v qconvex >/dev/null || { echo "qconvex (Debian's qhull-bin) is not installed"; exit 1; }
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(80000 320000)
kinds=(${KINDS:-icosphere quadsphere torus cylinder roundbox building blob noisy})
runs=${RUNS:-2} limit=${LIMIT:-600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# cpu SCRIPT-BODY FILE: CPU seconds of one KvScript run on the level of FILE
cpu() {
  printf '_m = newLODObject; _ok = _m importZqTXT this; _o = getActiveObject _m; _s = newSelection _o; selectAll _s; _o save (_s as "_current"); %s; _ok\n' \
    "$1" > "$work/run.zqkvs"
  (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/time" timeout "$limit" "$kvscript" -q run.zqkvs "$2" >/dev/null 2>&1)
  if [ $? -eq 124 ]; then echo ">$limit"; else tail -1 "$work/time" | awk '{ printf "%.2f\n", $1 + $2 }'; fi
}
least() { printf '%s\n' "$@" | sort -g | head -1; }
# instructions FILE: callgrind's count of the instructions of the hull on the level of FILE
instructions() {
  printf '_m = newLODObject; _ok = _m importZqTXT this; _o = getActiveObject _m; _s = newSelection _o; selectAll _s; _o save (_s as "_current"); _o callRuntime "createcompo"; _o callRuntime "compoconvexhull"; _ok\n' \
    > "$work/run.zqkvs"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='KorvaneLib::ComponentConvexHull*' "$kvscript" -q run.zqkvs "$1" >/dev/null 2>&1)
  awk '/^summary:/ { print $2; exit }' "$work/callgrind.out"
}

if [ -n "$callgrind" ]; then
  printf '%-12s %8s %16s\n' shape faces instructions
else
  printf '%-12s %8s %8s %10s %10s %8s %8s %9s %9s %7s\n' shape faces points "hull s" "qhull s" ratio volume \
    "out mm" "bound mm" closed
fi
for kind in "${kinds[@]}"; do
  for n in "${sizes[@]}"; do
    "$generator" "$work/level.txt" "$n" "$kind" || exit 1
    if [ -n "$callgrind" ]; then
      printf '%-12s %8s %16s\n' "$kind" "$(grep -c '^:face' "$work/level.txt")" "$(instructions level.txt)"
      continue
    fi
    # the points as the level holds them: metres, the file's second and third coordinates
    # swapped
    awk '/^:points/ { on = 1; next } /^:/ { on = 0 } on { printf "%.9g %.9g %.9g\n", $1 / 1000, $3 / 1000, $2 / 1000 }' \
      "$work/level.txt" > "$work/xyz"
    points=$(wc -l < "$work/xyz")
    faces=$(grep -c '^:face' "$work/level.txt")
    { echo 3; echo "$points"; cat "$work/xyz"; } > "$work/qhull.txt"
    hulls=() imports=() qhulls=()
    for _ in $(seq "$runs"); do
      imports+=("$(cpu 0 level.txt)")
      hulls+=("$(cpu '_o callRuntime "createcompo"; _o callRuntime "compoconvexhull"' level.txt)")
      qhulls+=("$(qconvex s TI "$work/qhull.txt" 2>&1 | awk -F: '/CPU seconds to compute hull/ { printf "%.3f\n", $2 }')")
    done
    q=$(least "${qhulls[@]}")
    closed=no
    check=$(cd "$work" && timeout "$limit" "$hullcheck" level.txt 2>&1) && closed=yes
    qvolume=$(qconvex FA TI "$work/qhull.txt" 2>&1 | awk -F: '/[Vv]olume:/ { print $2 }')
    volume=$(echo "$check" | sed -n 's/.*volume \([^,]*\),.*/\1/p')
    farthest=$(echo "$check" | sed -n 's/.*farthest \([^ ]*\) (bound \([^)]*\)).*/\1 \2/p')
    vratio=$(awk -v v="$volume" -v q="$qvolume" 'BEGIN { if (q + 0 > 0) printf "%.4f", v / q; else print "-" }')
    out=$(echo "$farthest" | awk '{ printf "%.2f", 1000 * $1 }') bound=$(echo "$farthest" | awk '{ printf "%.2f", 1000 * $2 }')
    if [[ " ${hulls[*]}" == *" >"* ]]; then
      printf '%-12s %8s %8s %10s %10s %8s %8s %9s %9s %7s\n' "$kind" "$faces" "$points" ">$limit" "$q" - "$vratio" \
        "$out" "$bound" "$closed"
      continue
    fi
    h=$(echo "$(least "${hulls[@]}") - $(least "${imports[@]}")" | bc -l)
    ratio=-
    [ "$(echo "$q > 0" | bc -l)" = 1 ] && ratio=$(printf "%.1fx" "$(echo "$h / $q" | bc -l)")
    printf '%-12s %8s %8s %10.2f %10.3f %8s %8s %9s %9s %7s\n' "$kind" "$faces" "$points" "$h" "$q" "$ratio" \
      "$vratio" "$out" "$bound" "$closed"
  done
done
