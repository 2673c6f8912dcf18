#!/usr/bin/env bash
# Times the preprocessor (preproc_tool of the release build) and `cpp -P` on the same
# text full of macro calls with arguments, and prints the ratio preproc_tool/cpp. A
# measurement, not a test.
#   bash bench/run-preproc.sh [lines] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
lines=${1:-100000}
runs=${2:-5}
build_release preproc_tool
tool=build/release/tests/preproc_tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" 'BEGIN {
  print "#define ADD(a, b) ((a) + (b))"
  print "#define MUL(a, b) ((a) * (b))"
  print "#define WRAP(x) [x]"
  for (i = 0; i < n; i++) printf "v%d = ADD(%d, MUL(%d, 2)); w = WRAP(ADD(a%d, b));\n", i, i, i, i
}' >"$work/macros.h"


ours=$(best_ms "$runs" "$tool" "$work/macros.h")
theirs=$(best_ms "$runs" cpp -P "$work/macros.h")
printf '%-10s %12s %12s %8s\n' lines "preproc ms" "cpp -P ms" ratio
printf '%-10s %12s %12s %8s\n' "$lines" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
