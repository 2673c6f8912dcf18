#!/usr/bin/env bash
# Installs what the native build needs when it is missing, builds the native release
# build of KvScript (only the targets it needs) and runs it with the arguments given (a
# script and its parameters). The program runs in the folder this was started from, so
# script and file names are taken relative to it, as the program itself takes them.
# The build shows its progress on the error output, ninja's step counter "[n/N]".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" native
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
program="$root/build/release/scripthost/KvScript"
[ -x "$program" ] || echo "Building KvScript (first run only)..." >&2
# Configured once: after that the build itself runs CMake again when a CMakeLists.txt
# changes, and a later run starts with the build's check alone.
if [ ! -f "$root/build/release/build.ninja" ]; then
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
# Ninja's status lines "[n/N] what": on a terminal each replaces the last on one line, which
# is cleared at the end; elsewhere one every five seconds, and the last one when any was
# shown (a build of a few seconds shows none); CMake's status lines ("-- ...", when the
# build runs it again) not at all; anything else (compiler messages, a failure) whole.
export NINJA_STATUS="[%f/%t] "
cmake --build "$root/build/release" --target KvScript -j "$(nproc)" 2>&1 | {
  terminal=false
  [ -t 2 ] && terminal=true
  shown=$SECONDS any=false last="" open=false
  while IFS= read -r line; do
    if [[ $line =~ ^\[[0-9]+/[0-9]+\]\  ]]; then
      if $terminal; then
        printf '\r%s\033[K' "${line:0:$((${COLUMNS:-80} - 1))}" >&2
        open=true
      elif ((SECONDS - shown >= 5)); then
        printf '%s\n' "$line" >&2
        shown=$SECONDS any=true last=""
      else
        last=$line
      fi
    elif [[ $line != "ninja: no work to do." && $line != "-- "* ]]; then
      if $open; then printf '\n' >&2; open=false; fi
      printf '%s\n' "$line" >&2
    fi
  done
  if $open; then printf '\r\033[K' >&2; fi
  if $any && [ -n "$last" ]; then printf '%s\n' "$last" >&2; fi
}
exec "$program" "$@"
