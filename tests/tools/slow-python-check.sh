#!/usr/bin/env bash
# Runs ctest with a `python3` first on PATH that sleeps before it starts the real one, as
# a version-manager shim does on a busy machine (10 s and more at a load of 35). Tests
# that start a peer must wait for it to be ready, not for a fixed short time: the suite
# passes all the same.
#
# Usage: tests/tools/slow-python-check.sh [BUILD_DIR [CTEST_ARGS...]]
#   BUILD_DIR defaults to build/native; CTEST_ARGS to -j 3 (give "-j 3 -R REGEX" to run a
#   part). VEXA_SLOW_PYTHON_SECONDS sets the sleep (15 by default).
set -u
build=${1:-build/native}
shift || true
[ $# -gt 0 ] || set -- -j 3
real=$(command -v python3) || { echo "slow-python-check: no python3 on PATH" >&2; exit 2; }
shim=$(mktemp -d)
trap 'rm -rf "$shim"' EXIT
cat > "$shim/python3" <<SHIM
#!/bin/sh
sleep ${VEXA_SLOW_PYTHON_SECONDS:-15}
exec "$real" "\$@"
SHIM
chmod +x "$shim/python3"
echo "python3 is now $shim/python3: ${VEXA_SLOW_PYTHON_SECONDS:-15} s, then $real"
PATH="$shim:$PATH" ctest --test-dir "$build" --output-on-failure "$@"
