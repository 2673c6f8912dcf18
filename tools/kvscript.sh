#!/usr/bin/env bash
# Installs what the native build needs when it is missing, builds the native release
# build of KvScript (only the targets it needs) and runs it with the arguments given (a script and its parameters).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh native
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
[ -x build/release/scripthost/KvScript ] || echo "Building KvScript (first run only)..." >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build/release --target KvScript -j "$(nproc)" >/dev/null
exec build/release/scripthost/KvScript "$@"
