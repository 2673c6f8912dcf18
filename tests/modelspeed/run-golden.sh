#!/usr/bin/env bash
# Runs the model commands over whole levels (commands.zqkvs) on one input through the
# real KvScript and compares what they give with the results kept in golden/INPUT.txt:
# a CRC (cksum) and size of each line the script prints (the command's result and the
# selections afterwards), of the error output (the messages) and of each file it saves (the model after each command, the
# exported text). The results were taken before the commands were made fast; they must
# stay byte for byte.
#
# Usage: run-golden.sh MODELGRID MODELFIXTURES KVSCRIPT WORK INPUT [SET] [--write]
#   INPUT: KIND-FACES-SELECTION for a grid of modelgrid (wavy-2000-all, flat-200-grid),
#   example-NAME for examples/models/NAME.q3m, fixture-NAME for NAME.q3m of
#   modelfixtures. SET: another list of commands, SET.zqkvs here (its own "_commands = [...];"
#   in place of the one of commands.zqkvs), with its results in golden-SET/INPUT.txt.
#   --write writes the golden file instead of comparing.
set -u
generator=$(realpath "$1") fixtures=$(realpath "$2") kvscript=$(realpath "$3") work=$4 input=$5
set=${6:-} write=${7:-}
if [ "$set" = --write ]; then set= write=--write; fi

here=$(cd "$(dirname "$0")" && pwd)
dir="$work/$input" golden="$here/golden/$input.txt"
if [ -n "$set" ]; then dir="$work/$set/$input" golden="$here/golden-$set/$input.txt"; fi
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
. "$here/make-input.sh"
make_input "$generator" "$fixtures" "$input" || exit 1
args="\"$kind\", \"$file\", \"$selection\""
if [ -n "$set" ]; then
  # the set's list in place of the lines from "_commands = [" to the first "];"
  awk -v list="$here/$set.zqkvs" '
    /^_commands = \[/ { skipping = 1; while ((getline line < list) > 0) print line; next }
    skipping { if (/^\];/) skipping = 0; next }
    { print }' "$here/commands.zqkvs" > commands.zqkvs
else
  cp "$here/commands.zqkvs" commands.zqkvs
fi
{ echo "_args = [$args];"; cat commands.zqkvs; } > run.zqkvs
"$kvscript" run.zqkvs > lines 2> errors
if ! grep -q '^<result>\[true\]</result>$' errors; then
  echo "$input: the script failed:"; head -c 3000 errors; exit 1
fi
{
  n=0
  while IFS= read -r line; do
    echo "line $n $(printf '%s' "$line" | cksum)"
    n=$((n + 1))
  done < lines
  echo "messages $(cksum < errors)"
  for f in $(ls out*.q3m out*.txt 2>/dev/null | sort -V); do echo "$f $(cksum < "$f")"; done
} > results
if [ "$write" = --write ]; then
  mkdir -p "$(dirname "$golden")" && cp results "$golden"; exit 0
fi
if ! diff -u "$golden" results; then
  echo "$input: the results differ from the golden ones (work folder $dir)"; exit 1
fi
