#!/usr/bin/env bash
# Eight KvScript processes at a time, each a script read with -c, write lines of 3,016
# bytes (3,014 of one letter and the line end) into one pipe: every line arrives whole,
# none mixed with another process's.
#
# Usage: long-lines.sh KVSCRIPT WORK
set -u
kvscript=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
cat > lines.zqkvs <<'SCRIPT'
_o = openStandardIO;
_l = "";
for "_i" from 1 to 3014 do {_l = _l + this};
for "_i" from 1 to 200 do {_o << (_l + eoln)};
false
SCRIPT
printf '%s\n' a b c d e f g h |
  xargs -P 8 -I{} sh -c '"$1" -q -c "$2" < lines.zqkvs' sh "$kvscript" {} | cat > all.out
python3 - all.out <<'CHECK'
import collections, sys
data = open(sys.argv[1], "rb").read()
lines = data.split(b"\r\n")
tail = lines.pop()
counts = collections.Counter()
broken = 0
for line in lines:
    if len(line) == 3014 and line == line[:1] * 3014:
        counts[line[:1]] += 1
    else:
        broken += 1
expected = {bytes([c]): 200 for c in b"abcdefgh"}
if broken or tail or dict(counts) != expected:
    print("== %d lines broken, %d bytes after the last line end, whole lines per process: %s"
          % (broken, len(tail), dict(counts)))
    sys.exit(1)
print("1600 lines of 3,016 bytes from 8 processes, every one whole")
CHECK
