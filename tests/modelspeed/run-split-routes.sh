#!/usr/bin/env bash
# Splits the planar components of one input by both routes (splitroutes: the plain one
# and the pruned one) and requires the same levels byte for byte.
#
# Usage: run-split-routes.sh MODELGRID MODELFIXTURES SPLITROUTES WORK INPUT
#   INPUT as run-golden.sh takes it (KIND-FACES-SELECTION, example-NAME, fixture-NAME).
set -u
generator=$(realpath "$1") fixtures=$(realpath "$2") tool=$(realpath "$3") work=$4 input=$5
here=$(cd "$(dirname "$0")" && pwd)
dir="$work/split-routes/$input"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
. "$here/make-input.sh"
make_input "$generator" "$fixtures" "$input" || exit 1
"$tool" "$file" "$selection"
