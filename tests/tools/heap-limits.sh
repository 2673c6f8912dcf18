#!/usr/bin/env bash
# The heap's readying never makes a run fail that the default heap would carry through:
# under limits of the address space below, at and above 1 GiB, a block doubled to 2^29
# bytes, as a script doubles a text, is had with the readied heap wherever it is had
# without it.
#   heap-limits.sh HEAPPROBE
set -u
probe=$1
bytes=$((1 << 29))
status=0 had=0
for kib in 900000 1048576 1049600 1310720 2097152; do
  plain=$( (ulimit -v $kib && "$probe" plain $bytes) 2>&1)
  plain_status=$?
  [ $plain_status -eq 0 ] && had=$((had + 1))
  ready=$( (ulimit -v $kib && "$probe" ready $bytes) 2>&1)
  ready_status=$?
  if [ $plain_status -eq 0 ] && [ "$ready_status:$ready" != "0:$bytes" ]; then
    echo "ulimit -v $kib: the default heap gives $plain, the readied one ($ready_status): $ready"
    status=1
  fi
done
[ $had -gt 0 ] || { echo "the default heap had no block of $bytes bytes under any of the limits"; status=1; }
exit $status
