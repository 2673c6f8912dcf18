#!/usr/bin/env bash
# Times the model commands that work over a whole level, through KvScript (the release
# build), on the levels of tests/tools/modelgrid.cpp with every face and point selected:
# one table for each kind of level, so that a shape on which a command stops growing
# linearly shows there. Each command runs once a size in a script that imports the level,
# selects everything and runs it; the import alone is timed too, in turn with each run of
# the command, and taken off (so a load on the machine that changes while the list runs
# shifts both alike). Times are CPU seconds (user and system) of the run (perf's task
# clock where it works), which a busy shared machine disturbs less than wall time. Prints
# the seconds for each size and the exponent between the first and the last size (1 is
# linear; n log n shows as about 1.1). A measurement, not a test.
#   bash bench/run-modelspeed.sh [FACES...]        (20000 80000 320000 when left out)
# KINDS=<kinds> the kinds of level, one table each (default "wavy hemisphere fan pieces":
# the wavy grid, every second row of edges sharp; a half sphere of quads closed by a fan
# of triangles at its pole; a disk of triangles that all use one centre point; a field of
# separate closed boxes). KIND=<kind> times one kind (also another of modelgrid's, as
# seams: every face a piece of its own, so the commands that work a component at a time
# meet many; pleats: the fan with each face a planar region of its own, some doubled).
# The default kinds also hold four of welding work: crowd, a disk of triangles whose every
# face has three points of its own (a triangle-list export: the centre copied once per
# face); quadsphere, a closed sphere of quads whose points crowd near its poles; jitter,
# copies of one point moved by up to 0.01 mm; and unwelded, the wavy grid of triangles
# with points of their own, which "mergePoints 1000" welds into one point.
# They also take "slope": a long strip of quads on gently rolling ground, its
# faces' normals all within the planar split's tolerance of each other; and three of the
# shadow level's work: jittered, a crowd of small triangles whose corners are copies of
# one point moved apart by random jitters (0.01 mm to 5 cm), their normals every way, so
# that the shadow level merges many small groups that collapse faces; mergeall, the same
# with jitters of at most 4 mm, so that every merge collapses every face it takes; and
# slopebox, the strip followed by a closed box of 600 quads, whose faces keep the planar
# split's bounds in use while the strip detaches region after region.
# RUNS=<n> takes the least of n runs of each (3 when left out).
# KVSCRIPT=<path> times another KvScript build; MODELGRID=<path> another generator;
# ONLY=<regex> times the commands whose names match; LIMIT=<seconds> stops a run after
# that long (default 300; such a run shows as ">LIMIT"). A command whose name ends in
# "(flat)" runs on the flat grid of the same size (modelgrid's "flat": one plane), in the
# first table only.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_model_tools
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
  "shadowLod true|_o shadowLod true"
  "checkconvexcompo(flat)|_o callRuntime \"checkconvexcompo\""
  "facegraph|_o callRuntime \"facegraph\""
  "checkclosed|_o callRuntime \"checkclosed\""
  "mergePoints|_s mergePoints 0.5"
  "mergePoints 1000|_s mergePoints 1000"
  # the other commands that walk a whole level
  "forEachPoint|_o forEachPoint [\"true\", \"_this getPoint _x\"]"
  "forEachFace|_o forEachFace [\"false\", \"nil\"]"
  ":=|_c = getActiveObject newLODObject; _c := _o"
  "+level|_c = +_o"
  "mergeObject|_c = getActiveObject newLODObject; _c mergeObject _o"
  "mergeObject named|_c = getActiveObject newLODObject; _c mergeObject [_o, \"merged\"]"
  "massCenterOf|massCenterOf _o"
  "selectionToProxy|_o save (_s as \"part\"); _o selectionToProxy [\"part\", \"\\data\\part.q3m\", [0,0,0]]"
  "setActiveUVSet|_o setActiveUVSet 1"
  "getSelections|getSelections _o"
  "hidesel|_o callRuntime \"hidesel\""
  "unhidesel|_o callRuntime \"hidesel\"; _o callRuntime \"unhidesel\""
  "locksel|_o callRuntime \"locksel\""
  "unlocksel|_o callRuntime \"locksel\"; _o callRuntime \"unlocksel\""
  "selhidden|_o callRuntime \"hidesel\"; _o callRuntime \"selhidden\""
  "recalcnorms|_o callRuntime \"recalcnorms\""
  "triangulatesel|_o callRuntime \"triangulatesel\""
  "closetopo|_o callRuntime \"closetopo\""
  "createcompo|_o callRuntime \"createcompo\""
  "removecompo|_o callRuntime \"createcompo\"; _o callRuntime \"removecompo\""
  "compoconvexhull|_o callRuntime \"createcompo\"; _o callRuntime \"compoconvexhull\""
  "autosharp 30|_o callRuntime \"autosharp 30\""
  "texlist|_o callRuntime \"texlist\""
  "matlist|_o callRuntime \"matlist\""
  "proxylist|_o callRuntime \"proxylist\""
  "cropsel|_o callRuntime \"cropsel\""
  "optimize|_o callRuntime \"optimize\""
  "isolatedpts|_o callRuntime \"isolatedpts\""
  "chkmapping|_o callRuntime \"chkmapping\""
  "chkstvects|_o callRuntime \"chkstvects\""
  "chkfaces|_o callRuntime \"chkfaces\""
  "repairfaces|_o callRuntime \"repairfaces\""
  "degfaces|_o callRuntime \"degfaces\""
  "smoothgroups|_o callRuntime \"smoothgroups\""
  "countsections|_o callRuntime \"countsections\""
  "getsections|_o callRuntime \"getsections\""
  "save selection|_o save (_s as \"all\")"
  "loadSelection|_o loadSelection \"_current\""
  "+= selection|_t = copy _s; _t += _s"
  "-= selection|_t = copy _s; _t -= _s"
  "union selection|_t = copy _s; _t |= _s"
  "&= selection|_t = copy _s; _t &= _s"
  "copy selection|copy _s"
  "selectAll|selectAll _s"
  "unselectAll|unselectAll _s"
  "selectPointsFromFaces|selectPointsFromFaces _s"
  "selectFacesFromPoints|selectFacesFromPoints _s"
  "getPointWeights|getPointWeights _s"
  "getSelectedFaces|getSelectedFaces _s"
  "getSelectedPoints|getSelectedPoints _s"
  "setPointsWeights|_s setPointsWeights getPointWeights _s"
  "selectPoints|_s selectPoints getSelectedPoints _s"
  "selectFaces|_s selectFaces getSelectedFaces _s"
  "countFaces selection|countFaces _s"
  "countPoints selection|countPoints _s"
  "centerOf|centerOf _s"
  "transform|_s transform mxMove [1,2,3]"
  "getProxyFace|getProxyFace _s"
  "deleteSelected|deleteSelected _s"
  "selectDoublePolyWithTexture|_s selectDoublePolyWithTexture \"grid\""
  "UVInto01|UVInto01 _o"
  "getProxies|getProxies _s"
  "materialChanges|_o materialChanges _o"
  "copyLODObject|copyLODObject _m"
  "merge|_c = newLODObject; _c merge [_m, true, \"merged\", false]"
  "save|save (_m as \"out.q3m\")"
  "exportZqTXT_SG|_m exportZqTXT_SG \"out.txt\""
  "exportZqTXT_Normals|_m exportZqTXT_Normals \"out.txt\""
  "exportZqTXT_Edges|_m exportZqTXT_Edges \"out.txt\""
)

# seconds SCRIPT-BODY FILE: the least CPU seconds of RUNS runs less the least of the
# import alone, timed in turn with them (">limit" when one ran out of time)
seconds() {
  local best= base= t b
  for _ in $(seq "${RUNS:-3}"); do
    b=$(once "0" "$2")
    t=$(once "$@")
    [[ "$t" == ">"* ]] && { echo "$t"; return; }
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    if [ -z "$base" ] || [ "$(echo "$b < $base" | bc -l)" = 1 ]; then base=$b; fi
  done
  echo "t = $best - $base; if (t < 0.0001) t = 0.0001; t" | bc -l
}

# import FILE: the least CPU seconds of RUNS runs of the import alone
import() {
  local best= t
  for _ in $(seq "${RUNS:-3}"); do
    t=$(once "0" "$1")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# once SCRIPT-BODY FILE: CPU seconds of one run
once() {
  printf '_m = newLODObject; _ok = _m importZqTXT this; _o = getActiveObject _m; _s = newSelection _o; selectAll _s; _o save (_s as "_current"); %s; _ok\n' \
    "$1" > "$work/run.zqkvs"
  if [ -n "$perf" ]; then
    (cd "$work" && timeout "$limit" perf stat -e task-clock -x, -o "$work/time" "$kvscript" -q run.zqkvs "$2" >/dev/null 2>&1)
  else
    (cd "$work" && /usr/bin/time -f '%U %S' -o "$work/time" timeout "$limit" "$kvscript" -q run.zqkvs "$2" >/dev/null 2>&1)
  fi
  local rc=$?
  if [ $rc -eq 124 ]; then echo ">$limit"
  elif [ -n "$perf" ]; then awk -F, '$3 == "task-clock" { printf "%.4f\n", $1 / 1000 }' "$work/time"
  else tail -1 "$work/time" | awk '{ printf "%.3f\n", $1 + $2 }'; fi
}
# CPU time to the microsecond from perf's task clock where it works (/usr/bin/time counts
# hundredths, too coarse for the small grids), else from /usr/bin/time
perf=
if command -v perf >/dev/null && perf stat -e task-clock -x, -o /dev/null true >/dev/null 2>&1; then perf=1; fi

# the flat grids, made when a command of them is timed
flat() {
  [ -e "$work/flat$1.txt" ] || "$generator" "$work/flat$1.txt" "$1" flat || exit 1
}

# table KIND FIRST: the table of every command on modelgrid's levels of that kind (FIRST
# is 1 in the first table, which also times the commands on the flat grid)
table() {
  local kind=$1 first=$2 n c name body grid t
  for n in "${sizes[@]}"; do "$generator" "$work/grid$n.txt" "$n" "$kind" || exit 1; done
  local -A base
  for n in "${sizes[@]}"; do base[$n]=$(import "grid$n.txt"); done
  printf '%-26s' "$kind"; for n in "${sizes[@]}"; do printf ' %10s' "$n"; done; printf ' %9s\n' exponent
  printf '%-26s' "(import and select)"; for n in "${sizes[@]}"; do printf ' %10s' "${base[$n]}"; done; printf '\n'
  for c in "${commands[@]}"; do
    name=${c%%|*} body=${c#*|}
    [[ -z "${ONLY:-}" || "$name" =~ ${ONLY:-} ]] || continue
    [[ "$name" == *"(flat)" && "$first" != 1 ]] && continue
    printf '%-26s' "$name"
    local times=()
    for n in "${sizes[@]}"; do
      grid=grid$n
      [[ "$name" == *"(flat)" ]] && flat "$n" && grid=flat$n
      t=$(seconds "$body" "$grid.txt")
      times+=("$t")
      printf ' %10.4f' "$t" 2>/dev/null || printf ' %10s' "$t"
      [[ "$t" == ">"* ]] && break
    done
    local a=${times[0]} b=${times[-1]}
    if [ ${#times[@]} -eq ${#sizes[@]} ] && [ ${#sizes[@]} -gt 1 ] && [[ "$b" != ">"* ]]; then
      # no exponent where the command's time is lost in the import's (its runs vary by a
      # few hundredths)
      awk -v a="$a" -v b="$b" -v m="${sizes[0]}" -v n="${sizes[-1]}" -v i="${base[${sizes[-1]}]}" \
        'BEGIN { if (a < 0.005 || b < 0.03 * i) printf " %9s\n", "-"; else printf " %9.2f\n", log(b / a) / log(n / m) }'
    else
      printf ' %9s\n' -
    fi
  done
}

default_kinds="wavy hemisphere fan pieces"
default_kinds+=" crowd quadsphere jitter unwelded" # the welding's kinds
default_kinds+=" slope" # the strip of gently sloping ground
default_kinds+=" jittered mergeall slopebox" # the shadow level's kinds
kinds=(${KIND:-${KINDS:-$default_kinds}})
first=1
for kind in "${kinds[@]}"; do
  [ $first = 1 ] || printf '\n'
  table "$kind" $first
  first=0
done
