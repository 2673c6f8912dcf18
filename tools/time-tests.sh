#!/usr/bin/env bash
# Measures the CPU time each test of a build takes (the test's command and every process
# it waits for, as cmake/test-run counts it) and writes the times into
# tests/test-times.txt, in the column of that kind of build: the first for a native build
# (measure the sanitizer build, build/native), the second for a Windows build (build/win64,
# run under wine64 and Xvfb as the test command runs it). cmake/TestLimits.cmake makes
# each test's limits from them at the next configure.
#   bash tools/time-tests.sh BUILD [ctest arguments...]
#   bash tools/time-tests.sh BUILD --log FILE     (the CPU log of such a run, kept)
# (-R PATTERN measures only the tests whose names match; -j N runs N at a time, which
# changes a test's CPU time little). A test that does not pass keeps the time it had, and
# the script names it. A busy machine makes the CPU times somewhat longer, never shorter.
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
new=$(mktemp) output=$(mktemp)
trap 'rm -f "$new" "$output"' EXIT
if [ "${1:-}" = --log ]; then
  log=${2:?--log needs a file}
else
  log=$(mktemp)
  trap 'rm -f "$new" "$output" "$log"' EXIT
  echo "Running the tests of $build..."
  VEXA_TEST_CPU_LOG=$log ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "${runner[@]}" \
    ctest --test-dir "$build" "$@" | tee "$output" || true
  if [ $column = 2 ]; then
    WINEPREFIX="$(cd "$build" && pwd)/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
fi

# The log: "name seconds"; ctest's summary names the tests that did not pass:
# "	 12 - name (Failed)"
awk -v column=$column -v measured="$log" -v output="$output" '
  BEGIN {
    while ((getline line < output) > 0)
      if (match(line, /^\t? *[0-9]+ - [^ ]+ \(/)) {
        name = line; sub(/^\t? *[0-9]+ - /, "", name); sub(/ \(.*/, "", name); failed[name] = 1
      }
    while ((getline line < measured) > 0) {
      split(line, f, " ")
      if (!(f[1] in failed)) took[f[1]] = f[2]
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
