#!/usr/bin/env bash
# Measures how long each test of a build takes alone (ctest -j1: one test at a time) and
# writes the times into tests/test-times.txt, in the column of that kind of build: the
# first for a native build (measure the sanitizer build, build/native), the second for a
# Windows build (build/win64, run under wine64 and Xvfb as the test command runs it).
# cmake/TestLimits.cmake makes each test's time limit from them at the next configure.
#   bash tools/time-tests.sh BUILD [ctest arguments...]
#   bash tools/time-tests.sh BUILD --log FILE     (the output of such a run, kept)
# (-R PATTERN measures only the tests whose names match). A test that does not pass keeps
# the time it had, and the script names it. Times of a machine busy with other work come
# out longer: measure on a quiet one, or take the least of a few runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: time-tests.sh BUILD [ctest arguments...]}
shift
times=$root/tests/test-times.txt
column=1 runner=()
if grep -q '^CMAKE_CROSSCOMPILING_EMULATOR:' "$build/CMakeCache.txt" 2>/dev/null ||
  grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw' "$build/CMakeCache.txt" 2>/dev/null; then
  column=2 runner=(xvfb-run -a)
fi
new=$(mktemp)
trap 'rm -f "$new"' EXIT
if [ "${1:-}" = --log ]; then
  log=${2:?--log needs a file}
else
  log=$(mktemp)
  trap 'rm -f "$new" "$log"' EXIT
  echo "Running the tests of $build one at a time..."
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "${runner[@]}" ctest --test-dir "$build" -j1 "$@" | tee "$log" || true
  if [ $column = 2 ]; then
    WINEPREFIX="$(cd "$build" && pwd)/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
fi

# "  12/380 Test  #12: name .......   Passed    4.91 sec"
awk -v column=$column -v measured="$log" '
  BEGIN {
    while ((getline line < measured) > 0) {
      if (match(line, /Test +#[0-9]+: [^ ]+ /)) {
        name = substr(line, RSTART, RLENGTH); sub(/^Test +#[0-9]+: /, "", name); sub(/ $/, "", name)
        if (line ~ /(Passed|\*\*\*Skipped) +[0-9.]+ sec/) {
          t = line; sub(/.*(Passed|\*\*\*Skipped) +/, "", t); sub(/ sec.*/, "", t); took[name] = t
        } else failed[name] = 1
      }
    }
  }
  /^#/ { print; next }
  NF >= 3 {
    if ($1 in took) { $(column + 1) = took[$1]; delete took[$1] }
    printf "%s %s %s\n", $1, $2, $3; next
  }
  END {
    for (name in took) printf "%s %s %s\n", name, column == 1 ? took[name] : "-", column == 2 ? took[name] : "-"
    for (name in failed) printf "did not pass, its time kept: %s\n", name > "/dev/stderr"
  }' "$times" > "$new"
# the header, then the tests in name order
{ grep '^#' "$new"; grep -v '^#' "$new" | LC_ALL=C sort -k1,1; } > "$times"
echo "Times written to $times (column $column)."
