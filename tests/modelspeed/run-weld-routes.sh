#!/usr/bin/env bash
# Welds the points of one input by both routes (weldroutes: the plain passes and the
# passes that revisit what changed; mergePoints and the open-point merges of shadowLod)
# and requires the same levels byte for byte.
#
# Usage: run-weld-routes.sh MODELGRID MODELFIXTURES WELDROUTES WORK INPUT
#   INPUT as run-golden.sh takes it (KIND-FACES-SELECTION, example-NAME, fixture-NAME).
set -u
generator=$(realpath "$1") fixtures=$(realpath "$2") tool=$(realpath "$3") work=$4 input=$5
here=$(cd "$(dirname "$0")" && pwd)
dir="$work/weld-routes/$input"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
. "$here/make-input.sh"
make_input "$generator" "$fixtures" "$input" || exit 1
"$tool" "$file" "$selection"
