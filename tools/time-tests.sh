#!/usr/bin/env bash
# Measures each test of a build and writes its times into tests/test-times.txt, in the
# column of that kind of build; cmake/TestLimits.cmake makes each test's limits from them
# at the next configure.
# - A native build (measure the sanitizer build, build/native; first column): the CPU time
#   of the test's command and of every process it waits for, as cmake/test-run counts it.
#   -j N runs N tests at a time, which changes their CPU times little; a busy machine makes
#   them somewhat longer, never shorter.
# - A Windows build (build/win64, run under wine64 and Xvfb as the test command runs it;
#   second column): the time on the clock of each test run alone (ctest -j1). Wine starts
#   every program in a process of its own that no process of the test waits for, so their
#   CPU time cannot be counted; a program's time alone on the clock is at least the CPU
#   time of its one busy thread. Measure on a quiet machine, or take the least of a few
#   runs.
#   bash tools/time-tests.sh BUILD [ctest arguments...]
# (-R PATTERN measures only the tests whose names match). A test that does not pass keeps
# the time it had, and the script names it.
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
new=$(mktemp) output=$(mktemp) log=$(mktemp)
trap 'rm -f "$new" "$output" "$log"' EXIT
echo "Running the tests of $build..."
if [ $column = 1 ]; then
  VEXA_TEST_CPU_LOG=$log ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    ctest --test-dir "$build" "$@" | tee "$output" || true
else
  "${runner[@]}" ctest --test-dir "$build" "$@" -j1 | tee "$output" || true
  WINEPREFIX="$(cd "$build" && pwd)/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  # "  12/380 Test  #12: name .......   Passed    4.91 sec"
  awk '/Test +#[0-9]+: [^ ]+ .*Passed +[0-9.]+ sec/ {
      name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      t = $0; sub(/.*Passed +/, "", t); sub(/ sec.*/, "", t); print name, t
    }' "$output" > "$log"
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
