#!/usr/bin/env bash
# What cmake/test-run, through which every test runs, does with a test's processes:
# - a process that loops is stopped by its CPU time limit, and the line that says so
#   names the test and the limit;
# - every process of the test has the limit for itself, and may lift it (the wine server
#   that cmake/wine-run starts for all the tests of a build does);
# - with VEXA_TEST_CPU_LOG set, the CPU time of the processes it waited for is logged.
set -u
unset VEXA_TEST_CPU_LOG
run=${1:?usage: test-run-check.sh TEST_RUN}
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A loop, one level down: stopped after about a second of CPU time.
"$run" looping 1 bash -c 'bash -c "while :; do :; done"; exit $?' 2> "$work/err"
status=$?
[ $status -eq 152 ] || fail "a looping test ended with $status, not 152 (SIGXCPU)"
grep -q "^test-run: looping used its CPU time limit of 1 s and was stopped$" "$work/err" ||
  fail "no line naming the test and its limit: $(cat "$work/err")"

# The limit is the soft one: each process has it, and may lift it.
out=$("$run" lifting 7 bash -c 'ulimit -S -t; ulimit -S -t unlimited && ulimit -S -t')
[ "$out" = $'7\nunlimited' ] || fail "limits seen by the test's process: $out"

# The CPU log: the test's name and the seconds of the processes it waited for.
VEXA_TEST_CPU_LOG=$work/log "$run" counted 60 bash -c 'i=0; while [ $i -lt 200000 ]; do i=$((i + 1)); done'
[ $? -eq 0 ] || fail "a test that passes did not end with 0"
grep -Eq '^counted [0-9]+\.[0-9]{2}$' "$work/log" || fail "CPU log: $(cat "$work/log")"
awk '$2 < 0.05 { exit 1 }' "$work/log" || fail "the CPU log missed the waited-for process: $(cat "$work/log")"
echo "test-run: loops stopped, limits soft, CPU time logged"
