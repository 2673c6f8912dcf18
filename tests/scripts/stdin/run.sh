#!/usr/bin/env bash
# With -c the script is read up to its zero byte and no further: the three lines after it
# are there for the script's own console stream, whether the standard input is a file or
# a pipe.
# Usage: run.sh KVSCRIPT WORK_DIR [EMULATOR...]
set -u
kvscript=$1 work=$2
shift 2
emulator=("$@")
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
printf '_i = openStandardIO; [this, getLine _i, getLine _i, getLine _i]\0one\ntwo\r\nthree\n' > input
expected='<result>["p","one","two","three"]</result>'
status=0
"${emulator[@]}" "$kvscript" -c p < input > file.out 2> file.err
cat input | "${emulator[@]}" "$kvscript" -c p > pipe.out 2> pipe.err
for how in file pipe; do
  if ! tr -d '\r' < "$how.err" | grep -qxF "$expected"; then
    echo "== standard input from a $how:"
    cat "$how.err"
    status=1
  fi
done
[ $status = 0 ] && echo "the lines after the script's zero byte reached the script"
exit $status
