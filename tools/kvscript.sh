#!/usr/bin/env bash
# Installs what the native build needs when it is missing, builds the native release
# build of KvScript (only the targets it needs) and runs it with the arguments given (a
# script and its parameters). The program runs in the folder this was started from, so
# script and file names are taken relative to it, as the program itself takes them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" native
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
program="$root/build/release/scripthost/KvScript"
[ -x "$program" ] || echo "Building KvScript (first run only)..." >&2
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$root/build/release" --target KvScript -j "$(nproc)" >/dev/null
exec "$program" "$@"
