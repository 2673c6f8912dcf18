#!/usr/bin/env bash
# Runs the engine's script cases (the case files of tests/scripts/engine, the format of
# tests/tools/evaltext.cpp) through the real KvScript program: each case is fed to
# "KvScript -c" on standard input, and its result line and the messages it sends must be
# those the case expects.
#
# Usage: run-engine-cases.sh CASE_FILE KVSCRIPT WORK_DIR [EMULATOR...]
#
# What differs from the engine's own driver:
# - a result that reads as true stops a batch, so KvScript writes "true result returned,
#   stopping processing" where the case expects "<result>true</result>", unless the case
#   reported an error (such a run never stops a batch);
# - the messages are the debugger output, which is the error output on POSIX; under wine
#   the wine runner shows them there too (VEXA_WINE_DEBUGSTR), one quoted record a line,
#   and they are read back from those lines;
# - cases marked "// plain" need a plain interpreter (the while-loop limit, or the core
#   library alone, as the cases that list the registries), which the host never has:
#   they are skipped;
# - cases marked "// native" open windows that nobody answers where there are windows
#   (the source-control options) or depend on the machine's source-control provider:
#   they are skipped under wine.
# Line ends are compared exactly on POSIX; a Windows program writes its error output in
# text mode, so "\r\n" counts as "\n" there.
set -u
. "$(dirname "$0")/wine-output.sh"
case_file=$1 kvscript=$2 work=$3
shift 3
emulator=("$@")
windows=0
case "$kvscript" in *.exe) windows=1 ;; esac
mkdir -p "$work"

mapfile -t lines < <(sed 's/\r$//' "$case_file")
count=${#lines[@]}
i=0 cases=0 failures=0 skipped=0
while [ $i -lt $count ]; do
  script= first=1 plain=0 native=0 start=$((i + 1))
  while [ $i -lt $count ] && [[ "${lines[$i]}" != "// expect: "* ]]; do
    if [ "${lines[$i]}" = "// plain" ]; then
      plain=1
    elif [ "${lines[$i]}" = "// native" ]; then
      native=1
    else
      [ $first = 0 ] && script+=$'\n'
      script+="${lines[$i]}"
      first=0
    fi
    i=$((i + 1))
  done
  if [ $i -ge $count ]; then
    if [[ "$script" =~ [^[:space:]] ]]; then
      echo "$case_file:$start: case without \"// expect: \""
      failures=$((failures + 1))
    fi
    break
  fi
  expect=${lines[$i]#// expect: }
  i=$((i + 1))
  errors=()
  while [ $i -lt $count ] && [[ "${lines[$i]}" == "// error: "* ]]; do
    errors+=("${lines[$i]#// error: }")
    i=$((i + 1))
  done
  if [ $plain = 1 ] || { [ $native = 1 ] && [ $windows = 1 ]; }; then
    skipped=$((skipped + 1))
    continue
  fi
  cases=$((cases + 1))

  printf '%s' "$script" > "$work/script"
  # A case that never ends must not hang the whole file, and one that is slow to start on
  # a busy machine (under wine many times its usual second or two) must not be cut off.
  (cd "$work" && VEXA_WINE_DEBUGSTR=1 timeout 300 "${emulator[@]}" "$kvscript" -c < "$work/script" > "$work/stdout" \
    2> "$work/stderr")
  expected=('Executing script with ""' "${errors[@]}")
  if [ "$expect" = "<result>true</result>" ] && [ ${#errors[@]} = 0 ]; then
    expected+=("true result returned, stopping processing")
  else
    expected+=("$expect")
  fi
  if [ $windows = 1 ]; then
    mapfile -t actual < <(windows_output "$work/stderr" | debugger_records)
  else
    mapfile -t actual < "$work/stderr"
  fi
  if [ "${expected[*]}" != "${actual[*]}" ] || [ ${#expected[@]} != ${#actual[@]} ]; then
    failures=$((failures + 1))
    echo "$case_file:$start: case failed"
    echo "--- script:"
    echo "$script"
    echo "--- expected:"
    printf '    %s\n' "${expected[@]}"
    echo "--- got:"
    printf '    %s\n' "${actual[@]}"
  fi
done
echo "$cases cases, $failures failed, $skipped skipped"
[ $failures = 0 ]
