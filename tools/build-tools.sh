#!/usr/bin/env bash
# Builds the command-line tools of the tree in an optimised build of their own,
# build/tools (without sanitizers, and only these targets):
#   preproc_tool   a script file preprocessed as KvScript loads it
#   configtool     config files parsed, saved, written in the binary form and read back
#   setuptool      the installer's string tables, data volumes, CRC-32, gzip and copy
#   modelfixtures  sample model files
#   modeltool      a model dumped as text, saved again, its normals rebuilt
# They land in build/tools/tests/. Installs what the build needs when it is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" tools
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
cmake -S "$root" -B "$root/build/tools" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$root/build/tools" -j "$(nproc)" \
  --target preproc_tool configtool setuptool modelfixtures modeltool
echo "Built in $root/build/tools/tests: preproc_tool configtool setuptool modelfixtures modeltool"
