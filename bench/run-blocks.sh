#!/usr/bin/env bash
# The memory of parsed blocks: the peak resident size and time of KvScript (the release
# build) running 8 MB of statements at the top level, inside three blocks and inside six
# (each "call {"), with the ratio to the top level (the aim: at most 1.5 inside six);
# then 100,000 blocks written inside each other, and 300,000 of "call {" and of
# "if (true) then {", which end with the depth error (the aim: under 300 MB and 5 s of
# CPU time: a block reads its text where it was written, so the memory grows with the
# text, not with the text times the depth); then a "{" that is not closed before a
# string of 8 MB, written in the script and made at run time and given to call, which
# end with "'{' is not closed" (the aim: under 1 s). The times are CPU time (user and
# system). The scripts are written into a temporary folder. A measurement, not a test.
#   bash bench/run-blocks.sh
# KVSCRIPT=<path> measures another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_kvscript
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 645,277 statements of 13 characters, inside DEPTH blocks; the result is their count.
statements() { # DEPTH
  awk -v depth="$1" 'BEGIN {
    print "_s = 0;"
    for (i = 0; i < depth; i++) print "call {"
    for (i = 0; i < 645277; i++) print "_s = _s + 1;"
    for (i = 0; i < depth; i++) print "};"
    print "_s"
  }'
}
for depth in 0 3 6; do statements $depth > "$work/blocks$depth.zqkvs"; done
# COUNT times OPENING, then as many "}"
nested() { # COUNT OPENING
  awk -v n="$1" -v open="$2" 'BEGIN {
    for (i = 0; i < n; i++) printf "%s", open
    for (i = 0; i < n; i++) printf "}"
    print ""
  }'
}
nested 100000 'call {' > "$work/nested.zqkvs"
nested 300000 'call {' > "$work/call300k.zqkvs"
nested 300000 'if (true) then {' > "$work/if300k.zqkvs"
# a "{" that is never closed, then one string of 8 MB
awk 'BEGIN { s = "a"; while (length(s) < 8388608) s = s s; print "call { \"" s "\"" }' > "$work/unclosed.zqkvs"
# the same text made at run time
cat > "$work/unclosed-made.zqkvs" <<'END'
_s = "a"; for "_i" from 1 to 23 do { _s = _s + _s }; call ("{ """ + _s + """")
END

# CPU seconds and peak KiB of one run (its output and exit code ignored)
measure() {
  { /usr/bin/time -f '%U %S %M' "$kvscript" -q "$@" 2>&1 >/dev/null || true; } | tail -1 |
    awk '{ printf "%.2f %d\n", $1 + $2, $3 }'
}

printf '%-26s %9s %10s %8s\n' case "CPU s" "peak MiB" ratio
read -r _ flat < <(measure "$work/blocks0.zqkvs")
for c in blocks0 blocks3 blocks6 nested call300k if300k unclosed unclosed-made; do
  read -r seconds kib < <(measure "$work/$c.zqkvs")
  ratio=-
  case $c in blocks*) ratio=$(awk -v a="$kib" -v b="$flat" 'BEGIN { printf "%.2f", a / b }') ;; esac
  case $c in
    blocks0) name="top level" ;; blocks3) name="in 3 blocks" ;; blocks6) name="in 6 blocks" ;;
    nested) name="100,000 nested" ;; call300k) name="300,000 call {" ;;
    if300k) name="300,000 if (true) then {" ;; unclosed) name="{ before 8 MB string" ;;
    unclosed-made) name="the same made at run time" ;;
  esac
  printf '%-26s %9s %10.1f %8s\n' "$name" "$seconds" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$ratio"
done
