#!/usr/bin/env bash
# Runs one case of the audit of large and hostile input through the real KvScript and
# checks what it gives: the generator (tests/tools/auditinputs.cpp) writes the case's
# inputs into a fresh folder, which is the current folder of the run.
#
# Usage: run-audit.sh GENERATOR KVSCRIPT WORK CASE [TIMER...]
#   TIMER, when given, is a command put before KvScript (bench/run-audit.sh measures
#   time and memory with it); the case is checked all the same.
# Exit 0 when the case gives what it should, 1 with the reason otherwise, 77 when it
# cannot be run with this build.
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

line() { # the error output holds this line, exactly
  grep -Fxq -- "$1" stderr || { echo "$case: expected the line \"$1\", got:"; head -c 2000 stderr; exit 1; }
}
# Memory that runs out while a script loads or runs is reported at the place reached,
# and the run ends with 70. Under the sanitizer one allocation larger than the cap
# fails, always the same one; natively the address space is limited, which allows
# those allocations and no more.
capped() { # MB -- args...: under the sanitizer's cap of MB (natively: run as it is)
  local mb=$1
  shift 2
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=$mb run -- "$@"
}
# A case that needs a limit of the address space: natively only (the sanitizer reserves
# terabytes of it), so it is skipped there.
native_only() {
  if $sanitized; then echo "$case: needs a limit of the address space, not run under the sanitizer"; exit 77; fi
}

case "$case" in
join)
  # The doubling meets the limit (300 MB) before the text reaches 2^30 characters: the
  # run ends with the out-of-memory report, at the join in the loop, never with a short
  # block.
  if $sanitized; then capped 300 --; else run -v\ 614400 --; fi
  status 70
  line "script.zqkvs:1:49: error: Out of memory (536870921 bytes)"
  ;;
doubled)
  # In 1 GiB of address space and just above, the readied heap included: the result.
  native_only
  for kib in 1048576 1049600; do
    run -v\ $kib --
    status 0
    line '<result>"doubled"</result>'
  done
  ;;
join-unlimited)
  # (bench only) the whole doubling to 2^30 characters, then the join past the length
  # limit of a text, reported as that limit
  run --
  status 70
  line "script.zqkvs:1:64: error: Text too long: 2147483648 characters, more than the 2147483646 that a text may hold"
  ;;
load-memory)
  # The preprocessor's output doubles from 8 to 16 MB while it reads big.h (the
  # sanitizer's cap 8 MB; natively 30 MB of address space): reported at the line of
  # big.h being read.
  if $sanitized; then
    capped 8 --
    status 70
    line "big.h:645277: error: Out of memory (16777216 bytes)"
  else
    run -v\ 30000 --
    status 70
    expect "^big\.h:[0-9]+: error: Out of memory"
  fi
  ;;
face-copies)
  # 32,000 copies of a triangle, every second turned over, saved and read back in 500 MB
  # of address space (the sanitizer's cap: 64 MB at once).
  if $sanitized; then capped 64 --; else run -v\ 512000 --; fi
  status 0
  line "[32000,3]"
  ;;
hinge-import|folded-import|hinge-saved|hinge-shadow|hinge-autosharp|hinge-closetopo|folded-shadow|folded-autosharp|folded-closetopo|copies-cleaned|folded-cleaned)
  # Faces crowding one edge of a text model: a hinge of triangles every second turned
  # over (16,000 with a quad that repeats a point, imported with the sharp edges of
  # smoothing groups; 32,000 saved and read back; 4,000 through the commands), quads
  # (q, a, q, x) each with a point of its own (16,000 imported, 4,000 through the
  # commands), 32,000 copies of a triangle and 4,000 folded quads cleaned of double
  # polygons: each in 500 MB of
  # address space (the sanitizer's cap: 64 MB at once, 128 MB for the closing, whose queue
  # of corners takes some 80 MB at once). The face graph once listed the square of the
  # faces on the edge.
  if ! $sanitized; then run -v\ 512000 --
  elif [ "$case" = hinge-closetopo ]; then capped 128 --
  else capped 64 --; fi
  status 0
  case "$case" in
  hinge-import) line "[16001,16005,1]" ;;
  folded-import) line "[16000,16002,1]" ;;
  hinge-saved) line "[32000,32002]" ;;
  hinge-shadow) line "[4000,496,1]" ;;
  hinge-autosharp | folded-shadow | folded-autosharp) line "[4000,4002,1]" ;;
  hinge-closetopo) line "[8000,4002,-1]" ;;
  folded-closetopo) line "[4000,4002,-1]" ;;
  copies-cleaned) line "[0,3,-1]" ;;
  # the folded quads' regions have outlines of no point, all alike: every face goes
  folded-cleaned) line "[0,4002,-1]" ;;
  esac
  ;;
load-end)
  # 15 MB of "1;" lines in 130 MB of address space: the lines are read, and memory runs
  # out where the load keeps the whole text and a place for each of its lines, which is
  # reported as the load's, not at a line.
  native_only
  run -v\ 130000 --
  status 70
  expect "^script\.zqkvs: error: in the load of the script, after its last line: Out of memory"
  ;;
run-memory)
  # The parsed form of 4 MB of "1;" (some 180 MB) in 100 MB of address space: reported at
  # the statement being read.
  native_only
  run -v\ 100000 --
  status 70
  expect "^script\.zqkvs:1:[0-9]+: error: Out of memory"
  ;;
big-script)
  # 16 MB of "1;", the largest script, in the 2 GB address space of a 32-bit program:
  # its result, 1.
  native_only
  run -v\ 2097152 --
  status 1
  line "<result>1</result>"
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
  line "script.zqkvs:1:699603: error: $message (STR_EVAL_STACK OVERFLOW)"
  line "  Error $message"
  ;;
sections)
  # The sections in byte order of their materials and textures, the same in ten
  # processes: each process hashes its name tables under a key of its own.
  for i in 1 2 3 4 5 6 7 8 9 10; do
    run --; status 0
    if [ "$i" = 1 ]; then
      cp stderr first
    elif ! cmp -s stderr first; then
      echo "$case: process $i listed the sections otherwise:"; diff first stderr | head -c 2000; exit 1
    fi
  done
  grep -Fq '<result>[["t0.paa","m0.rvmat","0",1,false,0],["t10.paa","m0.rvmat","0",1,false,10],["t15.paa","m0.rvmat","0",1,false,45],' stderr ||
    { echo "$case: the sections are not in byte order:"; head -c 2000 stderr; exit 1; }
  ;;
weld-terrain | terrain | weld-cube | weld-huge | weld-far | weld-spread-30 | weld-spread-33 | weld-grid | \
  closing-star | closing-copies | group-copies | group-folds | group-crowd | squarize-copies | squarize-hinge | \
  folded-cleaned-64000 | hinge-closetopo-6500 | hinge-closetopo-8000 | find-repeats | findi-repeats | \
  skipuntil-repeats | subtraction-ifs | shared-text-28 | sort-constant | sort-slip | dense-determinant)
  run --; status 0
  case "$case" in
  find-repeats | findi-repeats) line '<result>"[524288,true,1]"</result>' ;;
  skipuntil-repeats) line '<result>"[524288,true,"",262145]"</result>' ;;
  subtraction-ifs) line '<result>"40000"</result>' ;;
  # (bench only) 1,342,177,277 characters: made
  shared-text-28) line "<result>1.34218e+009</result>" ;;
  # 16,384 items: 16,384 * 14 / 2 comparisons, the right run of each merge first, so the
  # order turned round
  sort-constant) line "<result>[114688,8464,0]</result>" ;;
  sort-slip) line "<result>[true,16380,0]</result>" ;;
  dense-determinant) line "<result>[256,24,true,1.04858e+006]</result>" ;;
  # (bench only) the terrain of 320,356 quads welded at half a metre, and loaded alone:
  # nothing welds
  weld-terrain | terrain) line "<result>[321489,320356]</result>" ;;
  # (bench only) 60,000 points in a 10 cm cube welded at 1,000 m into one, beside huge
  # coordinates (where cells were once clamped into the int range's end cells) and beside
  # far ones: the cube's points crowd one cell, whose partner an index finds
  weld-cube) line "<result>[1,0]</result>" ;;
  weld-huge) line "<result>[2001,0]</result>" ;;
  weld-far) line "<result>[845,0]</result>" ;;
  # (bench only) 120,000 points whose every coordinate is huge (1e20 to 1e35 m) welded at
  # 1e30 and 1e33, and an ordinary level of as many points welded into one
  weld-spread-30) line "<result>[51682,28127]</result>" ;;
  weld-spread-33) line "<result>[4457,11851]</result>" ;;
  weld-grid) line "<result>[1,0]</result>" ;;
  closing-star) line "<result>[11416,5851]</result>" ;;
  # 58 copies close with 58^2 turned over
  closing-copies) line "<result>[3422,3364]</result>" ;;
  # every face a smoothing group of its own, written
  group-copies) line "[true,64000]" ;;
  group-folds) line "[true,16000]" ;;
  # faces over six points, four pairs of them sharp: copies grow a group as one face
  group-crowd) line "[true,32000]" ;;
  # copies that run one edge the same way never join
  squarize-copies) line "[32000,3]" ;;
  # each triangle joins the one across the edge that lies in its plane
  squarize-hinge) line "[16227,32002]" ;;
  # (bench only) 64,000 folded quads cleaned; a hinge of 6,500 triangles closed with a
  # turned copy of each, one of 8,000 left open (its corners are too many to weigh)
  folded-cleaned-64000) line "[0,64002,-1]" ;;
  hinge-closetopo-6500) line "[13000,6502,-1]" ;;
  hinge-closetopo-8000)
    line "[8000,8002,-1]"
    expect "closetopo: its open edges make too many corners to weigh"
    ;;
  esac
  ;;
include-tree | include-comment | include-skipped)
  # 20 files each including the next one twice: the leaf read 2^20 times. The run is
  # refused at the limit of included files (an empty leaf) or of the bytes read from
  # files (a leaf of comment or of line ends in skipped text), after some thousands of
  # reads of the leaf.
  run --
  status 255
  read_limit="more than 33554432 bytes read from the file and its includes"
  case "$case" in
    include-tree)
      line "Preprocessor: more than 16384 included files opened (t19.h, line 0)"
      line "t19.h:1: error: Too many included files (preprocess error 19)"
      ;;
    include-comment)
      line "Preprocessor: $read_limit (t20.h, line 0)"
      line "t20.h:1: error: Too much included text (preprocess error 18)"
      ;;
    include-skipped)
      line "Preprocessor: $read_limit (t20.h, line 35442)"
      line "t20.h:35443: error: Too much included text (preprocess error 18)"
      ;;
  esac
  ;;
shared-arrays)
  run --; status 2; line "<result>2</result>" ;;
flat-sets)
  run --; status 0; line '<result>"1001"</result>' ;;
subtraction)
  run --; status 0; line '<result>"50000"</result>' ;;
joined-past-limit)
  run --
  status 70
  line "script.zqkvs:1:43: error: Index out of range: an array holds at most 16777216 items (STR_EVAL_DIV_ZERO)"
  ;;
shared-text)
  # 2,684,354,557 characters: refused at once, before any of it is written
  run --
  status 70
  line "script.zqkvs:1:64: error: Text too long: 2684354557 characters, more than the 2147483646 that a text may hold"
  ;;
include-line-ends)
  # Refused at the limit of the expanded text, 16,777,216 line ends in; the 256 MB go.
  run --
  rm -f lines.h
  status 255
  line "lines.h:16777216: error: Preprocessed text too large (preprocess error 14)"
  ;;
*)
  echo "run-audit.sh: no case $case"; exit 1 ;;
esac
exit 0
