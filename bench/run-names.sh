#!/usr/bin/env bash
# Names built to collide, in the release build: KvScript making 32,768 and 65,536 global
# variables (bench/engine/names.zqkvs), and configtool parsing a config of as many
# classes, whose names all hash alike under h = h * 33 + byte (15 blocks "az" or "c8"),
# beside as many ordinary names of the same length (blocks "ab" and "cd"); the times and
# their ratio, whose aim is at most 2. A measurement, not a test.
#   bash bench/run-names.sh [runs]
# KVSCRIPT=<path> and CONFIGTOOL=<path> time other builds (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
runs=${1:-3}
kvscript=${KVSCRIPT:-} configtool=${CONFIGTOOL:-}
if [ -z "$kvscript" ] || [ -z "$configtool" ]; then
  build_release KvScript configtool
  kvscript=${kvscript:-build/release/scripthost/KvScript}
  configtool=${configtool:-build/release/tests/configtool}
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# COUNT classes named "v" and 15 blocks, each BLOCK0 or BLOCK1 (the binary digits of
# their number)
config() { # COUNT BLOCK0 BLOCK1
  awk -v n="$1" -v b0="$2" -v b1="$3" 'BEGIN {
    for (i = 0; i < n; i++) {
      name = "v"; k = i
      for (b = 0; b < 15; b++) { name = name (k % 2 ? b1 : b0); k = int(k / 2) }
      print "class " name " {};"
    }
  }'
}

printf '%-8s %-10s %12s %12s %8s\n' names what "crafted ms" "ordinary ms" ratio
row() { # COUNT WHAT CRAFTED ORDINARY
  awk -v n="$1" -v w="$2" -v c="$3" -v o="$4" \
    'BEGIN { printf "%-8d %-10s %12d %12d %8.2f\n", n, w, c, o, (o > 0 ? c / o : 0) }'
}
for count in 32768 65536; do
  crafted=$(best_ms "$runs" "$kvscript" -q -a bench/engine/names.zqkvs $count az c8)
  ordinary=$(best_ms "$runs" "$kvscript" -q -a bench/engine/names.zqkvs $count ab cd)
  row $count variables "$crafted" "$ordinary"
  config $count az c8 > "$work/crafted.cfg"
  config $count ab cd > "$work/ordinary.cfg"
  crafted=$(best_ms "$runs" "$configtool" parse "$work/crafted.cfg")
  ordinary=$(best_ms "$runs" "$configtool" parse "$work/ordinary.cfg")
  row $count classes "$crafted" "$ordinary"
done
