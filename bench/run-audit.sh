#!/usr/bin/env bash
# Time and peak memory of the audit's inputs (tests/tools/auditinputs.cpp, checked by
# tests/audit/run-audit.sh) in the release build: each case once, with GNU time (wall
# and CPU seconds, peak resident memory); the aim is under 2 s and under 100 MB each, but
# for big-script, the largest script (16 MB) run in a 32-bit program's address space, which
# takes some 750 MB, and for flat-sets and joined-past-limit, whose array of 16,777,216
# items takes 128 MB by itself.
# A measurement, not a test.
#   bash bench/run-audit.sh [CASE...]
# KVSCRIPT=<path> measures another KvScript build; AUDITINPUTS=<path> another generator;
# LIMIT=<seconds> stops a run after that long (default 120).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
kvscript=${KVSCRIPT:-} generator=${AUDITINPUTS:-}
if [ -z "$kvscript" ] || [ -z "$generator" ]; then
  build_release KvScript auditinputs
  kvscript=${kvscript:-$(find build/release -name KvScript -type f -perm -u+x | head -1)}
  generator=${generator:-build/release/tests/auditinputs}
fi
# the cases run in folders of their own
kvscript=$(realpath "$kvscript") generator=$(realpath "$generator")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=("$@")
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <("$generator" "$work")
printf '%-18s %9s %9s %11s  %s\n' case seconds "CPU s" "peak MiB" result
for c in "${cases[@]}"; do
  result=$(timeout "${LIMIT:-120}" bash tests/audit/run-audit.sh "$generator" "$kvscript" "$work" "$c" \
             /usr/bin/time -f '%e %U %S %M' -o "$work/$c.time" 2>&1 | head -3 | tr '\n' ' ')
  [ -n "$result" ] || result=ok
  if [ -s "$work/$c.time" ]; then
    read -r seconds user system kib < <(tail -1 "$work/$c.time")
    cpu=$(echo "$user + $system" | bc -l)
  else
    seconds=">${LIMIT:-120}" cpu=- kib=0
  fi
  printf '%-18s %9s %9s %11.1f  %s\n' "$c" "$seconds" "$cpu" "$(echo "$kib / 1024" | bc -l)" "$result"
done
