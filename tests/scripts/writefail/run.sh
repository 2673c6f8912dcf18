#!/usr/bin/env bash
# Writes that fail are errors of the run: KvScript ends with 70 and says why, and what it
# wrote before stays whole.
#  - the standard output into `head -1`, which leaves after its line;
#  - a file on a full disk: a small tmpfs mounted in a mount namespace of the test's own
#    (natively; where no tmpfs can be mounted, and under wine, whose server opens files
#    outside such a namespace, /dev/full stands for it and only the message is checked).
# Usage: run.sh KVSCRIPT WORK_DIR [EMULATOR...]
set -u
kvscript=$1 work=$2
shift 2
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp "$here/lines.zqkvs" "$work/"
cd "$work"
status=0
fail() { echo "== $*"; status=1; }

# The lines the script writes, for comparing what arrived.
python3 -c "
import sys
sys.stdout.buffer.write(b''.join(b'%5d' % (10000 + i) + b'x' * 93 + b'\r\n' for i in range(1, 2001)))" > expected.txt

"${emulator[@]}" "$kvscript" -q lines.zqkvs 2> head.err | head -1 > head.out
code=${PIPESTATUS[0]}
[ "$code" = 70 ] || fail "into head -1: exit code $code, expected 70"
head -1 expected.txt | cmp -s - head.out || fail "into head -1: the first line is not whole"
grep -q 'Cannot write to Standard: the reading end is closed' head.err || { fail "into head -1: no message"; cat head.err; }

windows=0
case "$kvscript" in *.exe) windows=1 ;; esac
mkdir full
# Inside the namespace: mount, write, keep the exit code and a copy of what was written.
if [ $windows = 0 ] && unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs full || exit 1
  "$@" -q lines.zqkvs full/out.txt 2> disk.err > /dev/null
  echo $? > disk.code
  cp full/out.txt disk.out' sh "$kvscript" 2> /dev/null; then
  code=$(cat disk.code)
  [ "$code" = 70 ] || fail "full disk: exit code $code, expected 70"
  grep -q 'Cannot write to full/out.txt: the disk is full' disk.err || { fail "full disk: no message"; cat disk.err; }
  size=$(stat -c %s disk.out)
  [ "$size" -gt 0 ] || fail "full disk: nothing was written"
  head -c "$size" expected.txt | cmp -s - disk.out || fail "full disk: what was written is not whole"
else
  echo "no tmpfs here (or under wine): /dev/full stands for the full disk"
  target=/dev/full
  [ $windows = 1 ] && target='Z:\dev\full'
  "${emulator[@]}" "$kvscript" -q lines.zqkvs "$target" 2> disk.err > /dev/null
  code=$?
  [ "$code" = 70 ] || fail "full disk: exit code $code, expected 70"
  grep -q "Cannot write to .*full: " disk.err || { fail "full disk: no message"; cat disk.err; }
fi
[ $status = 0 ] && echo "write failures: all reported"
exit $status
