#!/usr/bin/env bash
# Named pipes and devices where a script reads and where it writes, seen from outside KvScript:
#   run.sh pipe    KVSCRIPT MODELS WORK  a model saved to a named pipe reaches the reader
#                                        waiting on it, and the pipe stays a pipe
#   run.sh device  KVSCRIPT MODELS WORK  a model saved onto a character device (a copy of
#                                        the null device, made with mknod) leaves it a
#                                        device; skipped (77) where mknod is refused
#   run.sh flush   KVSCRIPT MODELS WORK [EMULATOR...]
#                                        save, exportZqTXT_SG and copyFileTo each flush
#                                        their temporary file before it takes its name
#                                        (renamed or linked; on Windows moved with the
#                                        move written through) and, on POSIX, the folder
#                                        after: seen by strace (skipped, 77, where it cannot
#                                        trace), under wine by its relay trace
#   run.sh reads   KVSCRIPT MODELS WORK  a script, an #include and a list file that name a
#                                        named pipe with no writer, or a device, end at
#                                        once with a message that says what the name is
# MODELS is the folder of the sample models (crate.q3m is saved).
set -u
mode=$1 kvscript=$2 models=$3 work=$4
shift 4
emulator=("$@")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp "$here/save.zqkvs" "$here/replace.zqkvs" "$models/crate.q3m" "$work/"
cd "$work"
status=0
fail() { echo "== $*"; status=1; }
# The leak check of the sanitizer build does not work under ptrace, and says so.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The bytes a save writes, from a save to a plain file.
"${emulator[@]}" "$kvscript" -q save.zqkvs plain.q3m > /dev/null 2>&1
[ -s plain.q3m ] || { echo "== the save to a plain file wrote nothing"; exit 1; }

case $mode in
pipe)
  mkfifo pipe.q3m
  # The test holds a writing end (3) while it runs, so that the reader, reading from the
  # pipe from the start (4), sees the end of it only after KvScript is gone: a write that
  # went elsewhere leaves it nothing instead of leaving it waiting for ever.
  exec 3<> pipe.q3m 4< pipe.q3m
  cat <&4 3>&- 4<&- > got.q3m &
  reader=$!
  exec 4<&-
  "$kvscript" save.zqkvs pipe.q3m 3>&- > out.txt 2> err.txt
  code=$?
  exec 3>&-
  wait $reader
  [ "$code" = 0 ] || fail "exit code $code, expected 0"
  grep -qxF '<result>[true,true]</result>' err.txt || { fail "save did not return true:"; cat err.txt; }
  cmp -s plain.q3m got.q3m || fail "the reader got $(stat -c %s got.q3m) bytes, not the $(stat -c %s plain.q3m) of the model"
  [ -p pipe.q3m ] || fail "pipe.q3m is no longer a named pipe"
  ;;
device)
  if ! mknod null.q3m c 1 3 2> /dev/null; then
    echo "mknod refused here: skipped"
    exit 77
  fi
  "$kvscript" save.zqkvs null.q3m > out.txt 2> err.txt
  code=$?
  [ "$code" = 0 ] || fail "exit code $code, expected 0"
  grep -qxF '<result>[true,true]</result>' err.txt || { fail "save did not return true:"; cat err.txt; }
  [ -c null.q3m ] || fail "null.q3m is no longer a character device"
  ;;
flush)
  echo old > saved.q3m
  echo old > saved.txt
  case "$kvscript" in
  *.exe)
    system=windows
    VEXA_WINE_RELAY=1 "${emulator[@]}" "$kvscript" replace.zqkvs > out.txt 2> trace.txt
    ;;
  *)
    system=posix
    if ! strace -o /dev/null true 2> /dev/null; then
      echo "strace cannot trace here: skipped"
      exit 77
    fi
    strace -f -y -o trace.txt -e trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat \
      "$kvscript" replace.zqkvs > out.txt 2> err.txt
    ;;
  esac
  grep -qF '<result>[true,true,true,true]</result>' err.txt trace.txt 2> /dev/null ||
    fail "the writes did not all return true"
  python3 - "$system" "$(pwd -P)" > order.txt << 'PY' || { fail "not flushed in order:"; cat order.txt; }
import re, sys
system, folder = sys.argv[1], sys.argv[2]
calls = open("trace.txt", errors="replace").read().splitlines()
def first(pattern, start=0):
    for i in range(start, len(calls)):
        if re.search(pattern, calls[i]): return i
    return None
ok = True
for name in ("saved.q3m", "saved.txt", "copied.q3m"):
    temp = re.escape(name) + r"\.~[0-9a-f]+\.tmp"
    if system == "posix":
        # fsync(3</folder/saved.q3m.~1a2.tmp>) = 0, rename("...tmp", "...saved.q3m") = 0
        # (link for the copy), fsync(3</folder>) = 0
        flushed = first(r"\b(fsync|fdatasync)\(\d+<[^>]*/" + temp + r">\)\s*= 0")
        moved = first(r"\b(rename|renameat2?|linkat|link)\(.*\"(?:[^\"]*/)?" + temp + r"\", .*\"(?:[^\"]*/)?" +
                      re.escape(name) + r"\".*= 0")
        after = None if moved is None else first(r"\bfsync\(\d+<" + re.escape(folder) + r">\)\s*= 0", moved)
    else:
        # The handle of the temporary (CreateFileA's result) flushed, then the move with
        # MOVEFILE_WRITE_THROUGH (8) in its flags.
        flushed = None
        made = first(r"Call KERNEL32\.CreateFileA\([0-9a-f]+ \"(?:[^\"]*\\\\)?" + temp + r"\",(?:[0-9a-f]+,){3}0000000[13],")
        handle = None if made is None else first(r"Ret  KERNEL32\.CreateFileA\(\) retval=", made)
        if handle is not None:
            value = re.search(r"retval=([0-9a-f]+)", calls[handle]).group(1)
            flushed = first(r"Call KERNEL32\.FlushFileBuffers\(" + value + r"\)", handle)
        moved = first(r"Call KERNEL32\.MoveFileExA\([0-9a-f]+ \"(?:[^\"]*\\\\)?" + temp + r"\",[0-9a-f]+ \"(?:[^\"]*\\\\)?" +
                      re.escape(name) + r"\",([0-9a-f]+)\)")
        if moved is not None:
            flags = int(re.search(r",([0-9a-f]+)\) ret=", calls[moved]).group(1), 16)
            if not flags & 8: moved = None
        after = moved
    if flushed is None or moved is None or after is None or not flushed < moved <= after:
        print(f"{name}: temporary flushed at call {flushed}, put in place at {moved}, folder flushed (POSIX) at {after}")
        ok = False
sys.exit(0 if ok else 1)
PY
  ;;
reads)
  # Each run must end by itself: one that waits for a writer is cut off after a minute.
  mkfifo fifo.zqkvs fifo.h fifo.lst
  printf '1;\n#include "fifo.h"\n2\n' > include.zqkvs
  printf 'false\n' > s.zqkvs
  not_file="it is a pipe or a device, not a file"
  reads() { # expected-exit expected-line args...
    local expected=$1 line=$2
    shift 2
    timeout 60 "$kvscript" "$@" > out.txt 2> err.txt < /dev/null
    local code=$?
    [ "$code" = 124 ] && { fail "KvScript $* waited"; return; }
    [ "$code" = "$expected" ] || fail "KvScript $*: exit code $code, expected $expected"
    grep -qxF -- "$line" err.txt || { fail "KvScript $*: no line \"$line\":"; cat err.txt; }
  }
  reads 255 "Cannot open the script \"fifo.zqkvs\": $not_file" fifo.zqkvs
  reads 255 "Cannot open the script \"/dev/null\": $not_file" /dev/null
  reads 255 "include.zqkvs:2: error: Cannot open the #include file \"fifo.h\": $not_file" include.zqkvs
  reads 70 "Unable to open file: fifo.lst: $not_file" -l s.zqkvs fifo.lst
  for name in fifo.zqkvs fifo.h fifo.lst; do [ -p "$name" ] || fail "$name is no longer a named pipe"; done
  ;;
*) echo "usage: run.sh pipe|device|flush|reads KVSCRIPT MODELS WORK"; exit 2 ;;
esac
[ $status = 0 ] && echo "$mode: as expected"
exit $status
