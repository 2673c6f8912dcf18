#!/usr/bin/env bash
# Times configtool (the release build) parsing and reading back two configs of the same
# size: one whose root class holds all the classes, one with them grouped 100 to a class,
# and prints the ratio flat/grouped. Then parses [crafted] classes whose names were built
# to share one bucket (bench/run-names.sh tells how: fnv for the former hash, keyed for
# today's under a guessed key) beside as many ordinary ones, and prints the ratio
# of their CPU times crafted/ordinary, whose aim is at most 2. A measurement, not a test.
#   bash bench/run-config.sh [classes] [runs] [crafted]
# CONFIGTOOL=<path> times another build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
classes=${1:-170000}
runs=${2:-3}
crafted=${3:-32768}
build_release configtool namecraft
configtool=${CONFIGTOOL:-build/release/tests/configtool}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each class about 300 bytes: 170,000 of them make a file of about 50 MB.
write_config() {
  awk -v n="$classes" -v grouped="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      if (grouped && i % 100 == 0) printf "class G%d\n{\n", i / 100
      printf "class C%d\n{\n a = %d; b = \"some text of member %d\"; c[] = {1, 2.5, \"three\", {4, 5}};\n", i, i, i
      printf " d = 1.25; e = \"another member value of a moderate length %d\"; g = %d;\n", i, i
      printf " f[] = {\"x\", \"y\", \"z\", 7, 8, 9, 10, 11, 12}; h = \"padding padding padding padding padding\"; k = \"a little more padding\";\n};\n"
      if (grouped && (i % 100 == 99 || i == n - 1)) printf "};\n"
    }
  }'
}
write_config 0 >"$work/flat.cfg"
write_config 1 >"$work/grouped.cfg"


printf '%-8s %10s %12s %12s %8s\n' step MB "flat ms" "grouped ms" ratio
mb=$(( $(stat -c %s "$work/flat.cfg") / 1000000 ))
flat=$(best_ms "$runs" "$configtool" parse "$work/flat.cfg")
grouped=$(best_ms "$runs" "$configtool" parse "$work/grouped.cfg")
printf '%-8s %10s %12s %12s %8s\n' parse "$mb" "$flat" "$grouped" "$(awk -v a="$flat" -v b="$grouped" 'BEGIN { printf "%.2f", a / b }')"
"$configtool" bin "$work/flat.cfg" "$work/flat.bin" >/dev/null
"$configtool" bin "$work/grouped.cfg" "$work/grouped.bin" >/dev/null
flat=$(best_ms "$runs" "$configtool" unbin "$work/flat.bin" "$work/flat.out")
grouped=$(best_ms "$runs" "$configtool" unbin "$work/grouped.bin" "$work/grouped.out")
printf '%-8s %10s %12s %12s %8s\n' unbin "$mb" "$flat" "$grouped" "$(awk -v a="$flat" -v b="$grouped" 'BEGIN { printf "%.2f", a / b }')"

printf '%-8s %10s %15s %15s %8s\n' classes crafted "crafted cpu ms" "ordinary cpu ms" ratio
for kind in ordinary fnv keyed; do
  crafted_names "$kind" "$crafted" | awk '{ print "class " $0 " {};" }' >"$work/$kind.cfg"
done
ordinary=$(best_cpu_ms "$runs" "$configtool" parse "$work/ordinary.cfg")
for kind in fnv keyed; do
  ms=$(best_cpu_ms "$runs" "$configtool" parse "$work/$kind.cfg")
  printf '%-8s %10s %15s %15s %8s\n' "$crafted" "$kind" "$ms" "$ordinary" "$(awk -v a="$ms" -v b="$ordinary" 'BEGIN { printf "%.2f", a / b }')"
done
