#!/usr/bin/env bash
# Times reading through the script streams of KvScript (the release build). getLine over
# MB megabytes of 100-byte lines from a file, from a pipe (cat as the peer, through
# shellCmdOpenPipe and through the standard input) and from a loopback socket (socat as
# the peer when it is installed, else a small Python server), each in MB/s; and a loop
# of testNumber, get 0 and ignore 1 over 100k and 200k lines, as the tests read the file
# and with the whole file in the look-ahead first, with the exponent of the time in the
# line count (1 is linear). Best of RUNS runs each. A measurement, not a test: nothing
# here fails on a slow result.
#   bash bench/run-streams.sh [MB] [runs]
# KVSCRIPT=<path> times another KvScript build (for a before and after).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. bench/common.sh
megabytes=${1:-50}
runs=${2:-3}
release_kvscript
kvscript=$(cd "$(dirname "$kvscript")" && pwd)/$(basename "$kvscript")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lines=$((megabytes * 10000))
python3 -c "import sys; sys.stdout.buffer.write((b'x' * 99 + b'\n') * $lines)" > "$work/lines.txt"
for n in 100000 200000; do
  python3 -c "import sys; sys.stdout.buffer.write(b''.join(b'%d\n' % (10000 + i) for i in range($n)))" > "$work/numbers$n.txt"
done

# The shortest of RUNS runs of a command, in microseconds, after checking that it read
# what it should (its error output holds the result).
best_checked() { # EXPECTED COMMAND...
  local expected=$1 best=
  shift
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" 2> "$work/err" > /dev/null || true
    end=$(date +%s%N)
    if ! grep -qF "<result>$expected</result>" "$work/err"; then
      echo "unexpected result of $*:" >&2
      cat "$work/err" >&2
      exit 1
    fi
    local us=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

# A server on a free loopback port that sends the file to its one client and closes;
# prints the port.
serve_file() { # FILE
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  if command -v socat > /dev/null; then
    socat -u "FILE:$1" "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" > /dev/null &
  else
    python3 - "$1" "$port" > /dev/null <<'PY' &
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[2])))
server.listen(1)
client, _ = server.accept()
with open(sys.argv[1], "rb") as data:
    client.sendfile(data)
client.close()
PY
  fi
  # until it listens (state 0A in the kernel's table), without connecting to it
  local hex
  hex=$(printf '%04X' "$port")
  for _ in $(seq 200); do
    grep -q "^ *[0-9]*: 0100007F:$hex 00000000:0000 0A" /proc/net/tcp && break
    sleep 0.05
  done
  echo "$port"
}

mbps() { # MICROSECONDS
  awk -v us="$1" -v mb="$megabytes" 'BEGIN { printf "%.1f", mb * 1e6 / us }'
}

expected=$((lines + 1))
printf '%-34s %10s %8s\n' "getLine over $megabytes MB" ms "MB/s"
file_us=$(best_checked "$expected" "$kvscript" -a "$root/bench/streams/lines.zqkvs" file "$work/lines.txt")
pipe_us=$(best_checked "$expected" "$kvscript" -a "$root/bench/streams/lines.zqkvs" pipe "cat $work/lines.txt")
stdin_us=$(best_checked "$expected" sh -c 'cat "$3" | "$1" -a "$2" stdin' sh \
  "$kvscript" "$root/bench/streams/lines.zqkvs" "$work/lines.txt")
net_best=
for _ in $(seq "$runs"); do
  port=$(serve_file "$work/lines.txt")
  us=$(runs=1 best_checked "$expected" "$kvscript" -a "$root/bench/streams/lines.zqkvs" net "127.0.0.1:$port")
  wait
  if [ -z "$net_best" ] || [ "$us" -lt "$net_best" ]; then net_best=$us; fi
done
peer=python3
command -v socat > /dev/null && peer=socat
for row in "file:$file_us" "pipe from cat (shellCmdOpenPipe):$pipe_us" "standard input from cat:$stdin_us" \
  "loopback socket from $peer:$net_best"; do
  printf '%-34s %10d %8s\n' "${row%:*}" $(( ${row##*:} / 1000 )) "$(mbps "${row##*:}")"
done

echo
printf '%-34s %10s %10s %9s\n' "testNumber, get 0, ignore 1" "100k ms" "200k ms" exponent
for how in plain ahead; do
  t1=$(best_checked 100000 "$kvscript" -a "$root/bench/streams/testget.zqkvs" "$work/numbers100000.txt" "$how")
  t2=$(best_checked 200000 "$kvscript" -a "$root/bench/streams/testget.zqkvs" "$work/numbers200000.txt" "$how")
  awk -v h="$how" -v a="$t1" -v b="$t2" 'BEGIN { printf "%-34s %10d %10d %9.2f\n", h, a / 1000, b / 1000, log(b / a) / log(2) }'
done
