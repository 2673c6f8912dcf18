#!/usr/bin/env bash
# Installs what is missing, builds the three builds and runs every test:
#   build/native  Linux, AddressSanitizer and UndefinedBehaviorSanitizer, tests run here
#   build/win64   Windows x86_64 (mingw-w64), tests run under wine64
#   build/win32   Windows i686 (mingw-w64), what ships: tests run under 32-bit wine,
#                 where the kernel runs 32-bit programs (see below)
# Both Windows builds run the same tests the same way (cmake/wine-run, a prefix of each
# build's own, xvfb-run). A test that fails fails the run: no test gets a second try,
# which would hide a test that hangs or fails now and then (a hang cost its whole limit
# before that try, ten minutes each). Each step's line tells the minutes since the start.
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
step() { # what
  echo "== $* ($(( SECONDS / 60 )) min $(( SECONDS % 60 )) s)"
}

# Each Windows build's wine server runs from its first test to the end of its tests
# (cmake/wine-run): one that ended between two tests would let a test program start the
# next server and its services, which would keep that test's output open. The servers stop
# when their tests are done, or when this script ends otherwise.
export VEXA_WINE_KEEP_SERVER=1
stop_wine() { # build
  WINEPREFIX="$root/build/$1/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap 'stop_wine win64; stop_wine win32' EXIT

step "native build (ASan, UBSan)"
configure build/native -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON
cmake --build build/native -j "$jobs"
step "native tests"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/native --output-on-failure -j "$jobs"

step "Windows x86_64 build"
configure build/win64 "${windows_release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
cmake --build build/win64 -j "$jobs"
step "Windows x86_64 tests under wine64"
# (cmake/wine-run runs wine with address-space randomisation off: a wine program now and
# then ended at its start, its heap placed where wine maps fixed pages.)
xvfb-run -a ctest --test-dir build/win64 --output-on-failure -j "$jobs"
stop_wine win64

# 32-bit wine is a 32-bit Linux program: it runs only on a kernel that runs those (IA-32
# emulation). A kernel without it refuses the loader itself ("Exec format error"); then
# the i686 tests cannot run at all: only the three programs that ship are built (the
# tests' code is the x86_64 build's, which compiles and runs every test), and the
# closing line says so.
configure build/win32 "${windows_release[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  step "Windows i686 build"
  cmake --build build/win32 -j "$jobs"
  step "Windows i686 tests under 32-bit wine"
  xvfb-run -a ctest --test-dir build/win32 --output-on-failure -j "$jobs"
  stop_wine win32
  step "all builds and tests passed"
else
  step "Windows i686 build of the shipped programs"
  cmake --build build/win32 -j "$jobs" --target layer_check KvScript Lumaret setup
  step "all builds passed; native and Windows x86_64 tests passed;" \
    "Windows i686 tests NOT RUN: this kernel does not run 32-bit programs (/usr/lib/wine/wine fails to start)"
fi
