#!/usr/bin/env bash
# Runs a route-comparing tool on one input and requires the same levels byte for byte:
# splitroutes (the planar split's plain route and its pruned one), weldroutes (the
# welding's plain passes and the passes that revisit what changed, for mergePoints and the
# open-point merges of shadowLod) or hullroutes (the convex hull's thinning with every pair
# of a corner's neighbours tried and through buckets of their directions).
#
# Usage: run-routes.sh MODELGRID MODELFIXTURES TOOL WORK INPUT
#   INPUT as run-golden.sh takes it (KIND-FACES-SELECTION, example-NAME, fixture-NAME).
set -u
generator=$(realpath "$1") fixtures=$(realpath "$2") tool=$(realpath "$3") work=$4 input=$5
here=$(cd "$(dirname "$0")" && pwd)
dir="$work/$(basename "$tool")/$input"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
. "$here/make-input.sh"
make_input "$generator" "$fixtures" "$input" || exit 1
"$tool" "$file" "$selection"
