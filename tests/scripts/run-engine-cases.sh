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
#   stopping processing" where the case expects "<result>true</result>";
# - the messages are the debugger output, which is the error output on POSIX only: on
#   Windows the result alone is compared;
# - cases marked "// plain" need a plain interpreter (the while-loop limit, or the core
#   library alone, as the cases that list the registries), which the host never has:
#   they are skipped.
set -u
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
  script= first=1 plain=0 start=$((i + 1))
  while [ $i -lt $count ] && [[ "${lines[$i]}" != "// expect: "* ]]; do
    if [ "${lines[$i]}" = "// plain" ]; then
      plain=1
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
  if [ $plain = 1 ]; then
    skipped=$((skipped + 1))
    continue
  fi
  cases=$((cases + 1))

  printf '%s' "$script" > "$work/script"
  # A case that never ends must not hang the whole file.
  (cd "$work" && timeout 60 "${emulator[@]}" "$kvscript" -c < "$work/script" > "$work/stdout" 2> "$work/stderr")
  expected=('Executing script with ""')
  [ $windows = 0 ] && expected+=("${errors[@]}")
  if [ "$expect" = "<result>true</result>" ]; then
    expected+=("true result returned, stopping processing")
  else
    expected+=("$expect")
  fi
  mapfile -t actual < <(sed 's/\r$//' "$work/stderr")
  # The string banks' goodbye at the end (debugger output, the error output on POSIX).
  while [ ${#actual[@]} -gt 0 ] && [ "${actual[-1]}" = "RStringBank destruct" ]; do unset 'actual[-1]'; done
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
