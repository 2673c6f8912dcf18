#!/usr/bin/env bash
# The memory of a big script: the peak resident size (GNU time -v) and CPU time of
# KvScript (the release build) running 2, 8 and 16 MB of "1;" and 8 MB of
# "_s = _s + 1;", with the bytes per character of script (the aim: the 8 MB of "1;" in
# 800 MB at most); then the 16 MB of "1;" in a 2 GB address space (ulimit -v 2097152, as
# a 32-bit program has), which must end with its result or a reported error (exit status
# 70), never a signal; then a text of 16 MB and one character made at run time and given
# to call, which is refused with a reported error. The scripts are written into a
# temporary folder. A measurement, not a test.
#   bash bench/run-bigscript.sh
# KVSCRIPT=<path> measures another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
release_kvscript
kvscript=$(realpath "$kvscript")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# (a build that crashes leaves its report in the folder it ran in: that one)
cd "$work"

# STATEMENT repeated as often as BYTES characters hold it, built by doubling (appending
# one statement at a time copied the whole text for each)
repeated() { # STATEMENT BYTES
  awk -v s="$1" -v n="$2" 'BEGIN { r = int(n / length(s)); t = ""; p = s
    while (r > 0) { if (r % 2) t = t p; r = int(r / 2); if (r > 0) p = p p }
    printf "%s", t }'
}
for mb in 2 8 16; do repeated "1;" $((mb << 20)) > "$work/ones$mb.zqkvs"; done
{ echo "_s = 0;"; repeated "_s = _s + 1;" $((8 << 20)); echo; echo "_s"; } > "$work/sums8.zqkvs"
cat > "$work/called.zqkvs" <<'END'
_s = "1;"; for "_i" from 1 to 23 do {_s = _s + _s}; call (_s + " ")
END

# CPU seconds, peak KiB and exit status of one run (GNU time -v; its output ignored)
measure() {
  "$@" >/dev/null 2>"$work/time.txt" || true
  awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
    /Exit status/ { e = $2 } /Command terminated by signal/ { g = "signal-" $2 }
    END { printf "%.2f %d %s\n", u + s, m, g != "" ? g : e }' "$work/time.txt"
}

printf '%-32s %8s %10s %10s %8s\n' case "CPU s" "peak MiB" "B/char" status
for c in ones2 ones8 ones16 sums8; do
  read -r seconds kib status < <(measure /usr/bin/time -v "$kvscript" -q "$work/$c.zqkvs")
  bytes=$(stat -c %s "$work/$c.zqkvs")
  case $c in
    ones*) name="\"1;\", $(( bytes >> 20 )) MB" ;;
    sums8) name="\"_s = _s + 1;\", 8 MB" ;;
  esac
  printf '%-32s %8s %10.1f %10.1f %8s\n' "$name" "$seconds" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$kib" -v b="$bytes" 'BEGIN { print k * 1024 / b }')" "$status"
done
read -r seconds kib status < <(measure bash -c 'ulimit -v 2097152; exec /usr/bin/time -v "$0" -q "$1"' \
  "$kvscript" "$work/ones16.zqkvs")
printf '%-32s %8s %10.1f %10s %8s\n' "\"1;\", 16 MB, 2 GB address space" "$seconds" \
  "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" - "$status"
read -r seconds kib status < <(measure /usr/bin/time -v "$kvscript" -q "$work/called.zqkvs")
printf '%-32s %8s %10.1f %10s %8s\n' "call of 16 MB + 1 character" "$seconds" \
  "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" - "$status"
