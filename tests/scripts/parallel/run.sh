#!/usr/bin/env bash
# A batch spread over 4 KvScript processes with xargs, as the README shows it: the texture
# change of examples/retexture.zqkvs over three copies of the example models, first as
# they are, then with a damaged model among them. The lines of the processes come in any
# order, so each output is compared sorted with the expected one beside this script.
#
# Usage: run.sh KVSCRIPT SOURCE_ROOT WORK
set -u
kvscript=$1 root=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cp -r "$root/examples" examples
for copy in a b c; do
  mkdir -p "build/models/$copy" && cp examples/models/*.q3m "build/models/$copy/"
done
status=0
# Runs the batch as the README does (two models a process, four processes at a time; the
# file list sorted, so that each process gets the same files every time) and compares the
# exit status and the sorted outputs with NAME.stdout and NAME.stderr.
batch() { # NAME EXPECTED_STATUS
  find build/models -name '*.q3m' -print0 | sort -z |
    xargs -0 -n 2 -P 4 "$kvscript" -q -f examples/retexture.zqkvs > "$1.out" 2> "$1.err"
  local code=$?
  if [ "$code" != "$2" ]; then
    echo "== $1: xargs exited with $code, expected $2"
    status=1
  fi
  for stream in stdout stderr; do
    local actual=$1.out
    [ $stream = stderr ] && actual=$1.err
    # The folder of the run reads as @CWD@, as in the script cases.
    local shown=${PWD//\//\\}
    sed "s/\r$//; s|${shown//\\/\\\\}|@CWD@|g" "$actual" | LC_ALL=C sort > "$actual.sorted"
    if ! cmp -s "$here/$1.$stream" "$actual.sorted"; then
      echo "== $1: $stream differs (expected, then actual, sorted)"
      diff "$here/$1.$stream" "$actual.sorted"
      status=1
    fi
  done
}
batch clean 0
# The saved models have the new texture; the others are as they were.
for copy in a b c; do
  for model in barrel house; do
    cmp -s "build/models/$copy/$model.q3m" "$root/tests/scripts/examples/retexture/expected-files/build/models/$model.q3m" ||
      { echo "== clean: $copy/$model.q3m is not the retextured model"; status=1; }
  done
  for model in crate rock; do
    cmp -s "build/models/$copy/$model.q3m" "examples/models/$model.q3m" ||
      { echo "== clean: $copy/$model.q3m changed"; status=1; }
  done
done
# Again over fresh copies with a damaged model in the second copy: its process reports the
# error and closes with its own summary line, exits with 70, and xargs with 123.
for copy in a b c; do cp examples/models/*.q3m "build/models/$copy/"; done
cp "$root/tests/scripts/examples/retexture-damaged/broken.q3m" build/models/b/
batch damaged 123
[ $status = 0 ] && rm -rf "$work"
exit $status
