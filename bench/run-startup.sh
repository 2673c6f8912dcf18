#!/usr/bin/env bash
# Times the start of KvScript (the release build) on an empty script beside `lua5.4 -e ''`:
# the two run by turns, N rounds, and the CPU time (user + system) and wall time of each
# run are summed, so that both see the same load of the machine. Prints the times per run
# and the ratio KvScript/Lua. A measurement, not a test: nothing here fails on a slow
# result.
#   bash bench/run-startup.sh [rounds]
# KVSCRIPT=<path> times another KvScript build (for a before and after).
# For instruction counts:
#   valgrind --tool=callgrind build/release/scripthost/KvScript -q <empty script>
#   valgrind --tool=callgrind lua5.4 -e ''
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
rounds=${1:-500}
release_kvscript
empty=$(mktemp --suffix=.zqkvs)
trap 'rm -f "$empty"' EXIT
echo "" > "$empty"

python3 - "$rounds" "$kvscript" "$empty" <<'EOF'
import os, sys, time
rounds = int(sys.argv[1])
programs = {"KvScript": [sys.argv[2], "-q", sys.argv[3]], "Lua": ["lua5.4", "-e", ""]}
cpu = dict.fromkeys(programs, 0.0)
wall = dict.fromkeys(programs, 0.0)
devnull = os.open(os.devnull, os.O_WRONLY)
for _ in range(rounds):
    for name, argv in programs.items():
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, _, usage = os.wait4(pid, 0)
        wall[name] += time.perf_counter() - start
        cpu[name] += usage.ru_utime + usage.ru_stime
for name in programs:
    print(f"{name:9s} CPU {cpu[name] / rounds * 1000:6.2f} ms, wall {wall[name] / rounds * 1000:6.2f} ms per run")
print(f"ratio     CPU {cpu['KvScript'] / cpu['Lua']:.2f}, wall {wall['KvScript'] / wall['Lua']:.2f} ({rounds} rounds)")
EOF
