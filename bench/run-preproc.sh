#!/usr/bin/env bash
# Times the preprocessor (preproc_tool of the release build) and `cpp -P` on the same
# text full of macro calls with arguments, and prints the ratio preproc_tool/cpp; then
# the CPU time of crafted texts (CPU, not wall time: a busy machine stretches the one
# and not the other), each with how it ended:
#   deep D     a chain of 220 macro calls, each passing its argument on, below them a
#              tree of calls D levels deep, and at each leaf a run of 32 names of 127
#              characters that are the parameter of the outermost call (given an empty
#              argument): every name is looked for in the argument lists of all the
#              calls around it, and nothing is written (about 10 KB). Deep trees end
#              with the lookup limit (error 17) in a fraction of a second
#   long D     a tree of calls D levels deep whose leaves give a macro's parameter, a
#              name of 127 characters, an empty argument and read it 32 times: names
#              that long count as eight tokens each, so the token limit (error 16) ends
#              a deep tree within about two seconds
#   params N one|distinct
#              a macro of N parameters called 2^14 times (N 243) or 2^6 times (N 4096)
#              with an argument for each; "one": names whose hash h = h * 33 + byte is
#              one and the same (blocks "ar", "bQ", "c0", which that hash takes to one
#              value), "distinct": names of the same shape ("ar", "as", "at"). The two
#              should cost about the same (the tables hash with the keyed hash)
# A measurement, not a test.
#   bash bench/run-preproc.sh [lines] [runs] [cases]
# lines and runs: 100000 and 5 (the crafted texts: best of runs too); cases: the crafted
# texts to time, a list such as "deep:14 params:243:one" ("none": none; default: all).
# PREPROC_TOOL=<path> times another build of preproc_tool (for a before and after);
# CPU_CAP=<seconds> ends a run that takes longer (default 600), shown as ">cap".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
lines=${1:-100000}
runs=${2:-5}
cases=${3:-deep:10 deep:12 deep:14 deep:20 long:16 long:20 params:243:one params:243:distinct params:4096:one params:4096:distinct}
cap=${CPU_CAP:-600}
release_test_tool preproc_tool "${PREPROC_TOOL:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" 'BEGIN {
  print "#define ADD(a, b) ((a) + (b))"
  print "#define MUL(a, b) ((a) * (b))"
  print "#define WRAP(x) [x]"
  for (i = 0; i < n; i++) printf "v%d = ADD(%d, MUL(%d, 2)); w = WRAP(ADD(a%d, b));\n", i, i, i, i
}' >"$work/macros.h"

# deep DEPTH: the deep-argument text.
deep() {
  awk -v depth="$1" -v chain=220 -v names=32 'BEGIN {
    p = "p"; while (length(p) < 127) p = p "p"
    print "#define E"
    printf "#define C0(%s) C1(E)\n", p
    for (i = 1; i < chain; i++) printf "#define C%d(x) C%d(x)\n", i, i + 1
    printf "#define C%d(x) T%d(x)\n", chain, depth
    leaf = ""; for (i = 0; i < names; i++) leaf = leaf p
    print "#define T0(x) " leaf
    for (k = 1; k <= depth; k++) printf "#define T%d(x) T%d(x)T%d(x)\n", k, k - 1, k - 1
    print "C0(E)"
  }'
}

# long DEPTH: the long-name text.
long() {
  awk -v depth="$1" 'BEGIN {
    p = "p"; while (length(p) < 127) p = p "p"
    leaf = ""; for (i = 0; i < 32; i++) leaf = leaf p
    print "#define E"
    print "#define T0(" p ") " leaf
    print "#define U0 T0(E)"
    for (k = 1; k <= depth; k++) printf "#define U%d U%d U%d\n", k, k - 1, k - 1
    print "U" depth
  }'
}

# params COUNT one|distinct: the macro of COUNT parameters and its calls.
params() {
  awk -v n="$1" -v kind="$2" 'BEGIN {
    split(kind == "one" ? "ar bQ c0" : "ar as at", block, " ")
    blocks = 0; for (m = 1; m < n; m *= 3) blocks++
    calls = n > 1000 ? 6 : 14
    for (i = 0; i < n; i++) {
      name = "p"; v = i
      for (k = 0; k < blocks; k++) { name = name block[v % 3 + 1]; v = int(v / 3) }
      names[i] = name
    }
    decl = names[0]; body = names[0]; args = "1"
    for (i = 1; i < n; i++) { decl = decl "," names[i]; body = body "##" names[i]; args = args ",1" }
    print "#define F(" decl ") " body
    print "#define D0 F(" args ")"
    for (k = 1; k <= calls; k++) printf "#define D%d D%d D%d\n", k, k - 1, k - 1
    printf "D%d\n", calls
  }'
}

# crafted_row NAME FILE: the least CPU time of the runs and how the last one ended.
crafted_row() {
  local name=$1 file=$2 best= ended
  for _ in $(seq "$runs"); do
    local times ms
    times=$( { TIMEFORMAT='%3U %3S'; time (ulimit -t "$cap"; "$tool" "$file" >"$work/out" 2>/dev/null) || true; } 2>&1 | tail -1)
    ms=$(awk -v t="$times" 'BEGIN { split(t, a, " "); printf "%d", (a[1] + a[2]) * 1000 }')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  ended=$(head -c 200 "$work/out" | grep -a '^Preprocess error' | sed 's/^Preprocess error: //; s/ at .*//' || true)
  [ -n "$ended" ] || ended="ok, $(wc -c <"$work/out") bytes"
  if [ "$best" -ge $((cap * 1000)) ]; then best=">$cap s"; ended="stopped"; fi
  printf '%-22s %8s %12s  %s\n' "$name" "$(wc -c <"$file")" "$best" "$ended"
}

if [ -n "$lines" ] && [ "$lines" != 0 ]; then
  ours=$(best_ms "$runs" "$tool" "$work/macros.h")
  theirs=$(best_ms "$runs" cpp -P "$work/macros.h")
  printf '%-10s %12s %12s %8s\n' lines "preproc ms" "cpp -P ms" ratio
  printf '%-10s %12s %12s %8s\n' "$lines" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
fi
[ "$cases" = none ] && exit 0
printf '\n%-22s %8s %12s  %s\n' "crafted text" bytes "cpu ms" ended
for c in $cases; do
  IFS=: read -r kind a b <<<"$c"
  case $kind in
    deep) deep "$a" >"$work/case.h" ;;
    long) long "$a" >"$work/case.h" ;;
    params) params "$a" "$b" >"$work/case.h" ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  crafted_row "$c" "$work/case.h"
done
