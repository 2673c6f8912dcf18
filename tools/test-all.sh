#!/usr/bin/env bash
# Installs what is missing, builds the three builds and runs every test:
#   build/native  Linux, AddressSanitizer and UndefinedBehaviorSanitizer, tests run here
#   build/win64   Windows x86_64 (mingw-w64), tests run under wine64
#   build/win32   Windows i686 (mingw-w64), what ships: tests run under 32-bit wine,
#                 where the kernel runs 32-bit programs (see below)
# Both Windows builds run the same tests the same way (cmake/wine-run, a prefix of each
# build's own, xvfb-run, one more run for a failed test).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/install-deps.sh

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
# Paths inside the tree are hashed relative to it, so that another clone or work tree
# on the same machine finds what this one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
jobs=$(nproc)

# The Windows builds are optimised as shipped (-O2) but carry no debug information: it
# takes a quarter of their compile time, and wine maps it into memory with every start of
# a test program (KvScript.exe is 55 MB with it, a few MB without).
windows_release=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")

configure() { # dir, extra args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja --no-warn-unused-cli "${launcher[@]}" "$@" >/dev/null
}

echo "== native build (ASan, UBSan)"
configure build/native -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON
cmake --build build/native -j "$jobs"
echo "== native tests"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== Windows x86_64 build"
configure build/win64 "${windows_release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
cmake --build build/win64 -j "$jobs"
echo "== Windows x86_64 tests under wine64"
# A wine program now and then ended with no output at all, about once in a thousand
# starts: its heap had been placed at random where wine maps fixed pages (cmake/wine-run
# now runs wine with address-space randomisation off). A test that fails still gets one
# more run; a fault of our own fails both.
xvfb-run -a ctest --test-dir build/win64 --output-on-failure -j "$jobs" --repeat until-pass:2
# cmake/wine-run keeps a prefix's server for 30 s after its last program: stop it now.
WINEPREFIX="$root/build/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true

# 32-bit wine is a 32-bit Linux program: it runs only on a kernel that runs those (IA-32
# emulation). A kernel without it refuses the loader itself ("Exec format error"); then
# the i686 tests cannot run at all: only the three programs that ship are built (the
# tests' code is the x86_64 build's, which compiles and runs every test), and the
# closing line says so.
configure build/win32 "${windows_release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "== Windows i686 build"
  cmake --build build/win32 -j "$jobs"
  echo "== Windows i686 tests under 32-bit wine"
  xvfb-run -a ctest --test-dir build/win32 --output-on-failure -j "$jobs" --repeat until-pass:2
  WINEPREFIX="$root/build/win32/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  echo "== all builds and tests passed"
else
  echo "== Windows i686 build of the shipped programs"
  cmake --build build/win32 -j "$jobs" --target layer_check KvScript Lumaret setup
  echo "== all builds passed; native and Windows x86_64 tests passed;" \
    "Windows i686 tests NOT RUN: this kernel does not run 32-bit programs (/usr/lib/wine/wine fails to start)"
fi
