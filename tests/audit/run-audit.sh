#!/usr/bin/env bash
# Runs one case of the audit of large and hostile input through the real KvScript and
# checks what it gives: the generator (tests/tools/auditinputs.cpp) writes the case's
# inputs into a fresh folder, which is the current folder of the run.
#
# Usage: run-audit.sh GENERATOR KVSCRIPT WORK CASE [TIMER...]
#   TIMER, when given, is a command put before KvScript (bench/run-audit.sh measures
#   time and memory with it); the case is checked all the same.
# Exit 0 when the case gives what it should, 1 with the reason otherwise.
set -u
generator=$1 kvscript=$2 work=$3 case=$4
shift 4
timer=("$@")
"$generator" "$work" "$case" || exit 1
cd "$work/$case" || exit 1

# Under AddressSanitizer a limit on the address space cannot be used (the sanitizer
# reserves terabytes of it); its allocator is capped instead and hands back null, as an
# exhausted heap would.
sanitized=false
if nm -C "$kvscript" 2>/dev/null | grep -q __asan_init; then sanitized=true; fi

run() { # ulimit-options... -- args...
  local limits=()
  while [ "$1" != "--" ]; do limits+=("$1"); shift; done
  shift
  (
    for l in "${limits[@]}"; do ulimit $l; done
    exec "${timer[@]}" "$kvscript" script.zqkvs "$@"
  ) > stdout 2> stderr
  echo $? > status
}

expect() { # pattern: the error output holds it (grep -E)
  if ! grep -Eq -- "$1" stderr; then
    echo "$case: expected /$1/ in the error output, got:"
    head -c 2000 stderr
    exit 1
  fi
}
status() { # the exit status
  if [ "$(cat status)" != "$1" ]; then
    echo "$case: exit status $(cat status), expected $1"
    head -c 2000 stderr
    exit 1
  fi
}

case "$case" in
join)
  # The doubling meets the limit (300 MB) before the text reaches 2^30 characters: the
  # program ends with the out-of-memory exit, never with a short block.
  if $sanitized; then
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=300 run --
  else
    run -v\ 614400 --
  fi
  status 3
  expect "Out of memory"
  ;;
join-unlimited)
  # (bench only) the whole doubling to 2^30 characters, then the join past the limit
  run --
  status 3
  expect "Out of memory \(2147483649 bytes\)"
  ;;
contents-angle | contents-sg | contents-normals)
  run --; status 0; expect "<result>\[true,3202,1600\]</result>" ;;
shared-edge)
  run --; status 0; expect "<result>\[true,8002,8000\]</result>" ;;
uvsets)
  run --; status 0; expect "<result>\[true,4000\]</result>" ;;
animation-tags)
  run --; status 0; expect "<result>\[true,60000\]</result>" ;;
rtm)
  run --; status 0; expect "<result>\[true,240001\]</result>" ;;
zqanm)
  run --; status 0; expect '<result>\["",1275,55001\]</result>' ;;
zqfxt)
  run --; status 0
  expect "ZqFXT: 21001 proxies without a selection"
  expect "<result>\[true,999,66000\]</result>"
  ;;
masses)
  run --; status 0; expect "<result>\[true,35000,true\]</result>" ;;
flat-bone)
  run --; status 0; expect "<result>\[true,2\]</result>"
  [ -f panel.rtm ] || { echo "$case: no panel.rtm"; exit 1; }
  ;;
proxy-numbers)
  run --; status 0
  [ "$(grep -c 'createProxy: no proxy selection for tree' stderr)" = 2 ] || { echo "$case: two reports expected"; cat stderr; exit 1; }
  expect "<result>\[999,false,false,true,true\]</result>"
  ;;
proxy-groups)
  run --; status 0
  expect "createProxyGroups: 48 of 2001 groups stored"
  expect "<result>\[-1,2048\]</result>"
  ;;
size-limit)
  # 64 KB of file size; the model is about 320 KB
  run -f\ 64 --; status 0
  expect "<result>false</result>"
  [ "$(cat big.q3m)" = "old content" ] || { echo "$case: big.q3m changed"; exit 1; }
  leftovers=$(ls | grep -c '\.tmp$')
  [ "$leftovers" = 0 ] || { echo "$case: temporary files left: $(ls)"; exit 1; }
  ;;
absolute-path)
  mkdir -p elsewhere
  run -- "$PWD/elsewhere/saved.q3m"; status 0
  expect "<result>\[true\]</result>"
  [ -s elsewhere/saved.q3m ] || { echo "$case: elsewhere/saved.q3m not written: $(ls -R)"; exit 1; }
  ;;
nested-blocks)
  # The depth error, in well under 1 GB of address space (natively).
  if $sanitized; then run --; else run -v\ 1048576 --; fi
  status 70
  message="Blocks run inside each other too deep: a recursion that does not end?"
  line() { # the error output holds this line, exactly
    grep -Fxq -- "$1" stderr || { echo "$case: expected the line \"$1\", got:"; head -c 2000 stderr; exit 1; }
  }
  line "script.zqkvs:1:699603: error: $message (STR_EVAL_STACK OVERFLOW)"
  line "  Error $message"
  ;;
*)
  echo "run-audit.sh: no case $case"; exit 1 ;;
esac
exit 0
