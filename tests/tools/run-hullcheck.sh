#!/usr/bin/env bash
# Writes modelgrid's level of a kind and runs hullcheck on it: the test passes when the
# convex hull that createcompo and compoconvexhull leave is closed and holds every point it
# keeps (with EVERY "every", every point).
#
# Usage: run-hullcheck.sh MODELGRID HULLCHECK WORK KIND FACES [EVERY]
set -u
generator=$(realpath "$1") hullcheck=$(realpath "$2") work=$3 kind=$4 faces=$5 every=${6:-}
dir="$work/$kind-$faces"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
"$generator" in.txt "$faces" "$kind" || exit 1
"$hullcheck" in.txt $every
