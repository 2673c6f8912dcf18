#!/usr/bin/env bash
# Runs "setuptool script" on a large setup script and checks how it ends: with a message
# and the installer's exit code, never a signal.
#
# Usage: run-script-limits.sh SETUPTOOL SOURCE_SCRIPT WORK CASE
#   memory      the script (the source script and 12 MB of comment lines) needs more
#               memory than the run may use: "Out of memory" and exit 8
#   too-large   the script is 17 MB, past the 16 MB the installer reads: reported with
#               the limit and not read (exit 1, the setup object not loaded)
# Under AddressSanitizer a limit on the address space cannot be used (the sanitizer
# reserves terabytes of it); its allocator is capped instead and hands back null, as an
# exhausted heap would: the file's block is then the allocation that fails.
set -u
setuptool=$1 source=$2 work=$3 case=$4
folder="$work/$case"
rm -rf "$folder"
mkdir -p "$folder"

# The source script, then comment lines of 100 bytes up to `bytes`.
write_script() { # bytes
  local lines
  cp "$source" "$folder/setup.dat"
  lines=$(( ($1 - $(stat -c %s "$source")) / 100 ))
  yes "; $(printf '%095d' 0)" | head -n "$lines" | sed 's/$/\r/' >> "$folder/setup.dat"
}

sanitized=false
if nm -C "$setuptool" 2>/dev/null | grep -q __asan_init; then sanitized=true; fi

case "$case" in
memory)
  write_script $((12 << 20))
  if $sanitized; then
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=8 \
      "$setuptool" script "$folder" > "$folder/stdout" 2> "$folder/stderr"
  else
    (ulimit -v 40000; exec "$setuptool" script "$folder") > "$folder/stdout" 2> "$folder/stderr"
  fi
  status=$? expected_status=8 expected="^Out of memory( \([0-9]+ bytes\))?$"
  ;;
too-large)
  write_script $((17 << 20))
  "$setuptool" script "$folder" > "$folder/stdout" 2> "$folder/stderr"
  status=$? expected_status=1
  expected="setup\.dat holds $(stat -c %s "$folder/setup.dat") bytes, more than the 16777216 that the installer reads: not read"
  grep -q "^loaded=0 result=1$" "$folder/stdout" || { echo "$case: not refused:"; head -3 "$folder/stdout"; exit 1; }
  ;;
*)
  echo "run-script-limits.sh: no case $case"; exit 1 ;;
esac

if [ "$status" != "$expected_status" ]; then
  echo "$case: exit status $status, expected $expected_status"
  head -c 2000 "$folder/stderr"
  exit 1
fi
if ! grep -Eq -- "$expected" "$folder/stderr"; then
  echo "$case: expected /$expected/ in the error output, got:"
  head -c 2000 "$folder/stderr"
  exit 1
fi
rm -rf "$folder"
exit 0
