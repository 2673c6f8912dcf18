#!/usr/bin/env bash
# Times a handful of script workloads through KvScript (the release build) and the same
# programs in Lua 5.4, and prints each time and the ratio KvScript/Lua. A measurement,
# not a test: nothing here fails on a slow result.
#   bash bench/run-scripts.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-3}
bash tools/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/release --target KvScript >/dev/null
kvscript=build/release/scripthost/KvScript

# The best of the runs, in milliseconds.
best_ms() {
  local best=
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

printf '%-14s %12s %12s %8s\n' workload "KvScript ms" "Lua ms" ratio
for script in bench/scripts/*.zqkvs; do
  name=$(basename "$script" .zqkvs)
  kv=$(best_ms "$kvscript" -q "$script")
  lua=$(best_ms lua5.4 "bench/scripts/$name.lua")
  ratio=$(awk -v a="$kv" -v b="$lua" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
  printf '%-14s %12s %12s %8s\n' "$name" "$kv" "$lua" "$ratio"
done
