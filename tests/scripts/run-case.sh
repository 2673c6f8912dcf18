#!/usr/bin/env bash
# Runs one script case through the real KvScript program and compares what it did with
# what the case expects.
#
# Usage: run-case.sh CASE_DIR KVSCRIPT WORK_ROOT STANDIN_DIR MODELTOOL [EMULATOR...]
#
# A case is a folder. Its files, but for the control files below, are copied into a
# fresh folder, which is the current folder of the run; a symbolic link in it is copied as
# what it points to (the cases of examples/ link to the scripts and models there).
# Control files:
#   args             the arguments, one a line (an empty line is an empty argument;
#                    @CWD@ stands for the current folder of the run); none: no argument
# In the copied scripts (*.zqkvs, *.py), @PORT@ stands for a TCP port of 127.0.0.1 that
# was free when the run began: a fixed port would be taken by the same case of another
# build or clone that runs at the same time on the machine.
#   stdin            the bytes of standard input (none: empty input)
#   expected-stdout  the exact standard output (none: nothing)
#   expected-stderr  the exact error output, line by line (none: nothing). Lines that
#                    begin with "debug: " are the debugger output of the message
#                    functions: expected on POSIX only, where that output is the error
#                    output, unless the case has a file wine-debug
#   wine-debug       under wine the debugger output is expected too: the wine runner
#                    shows it on the error output (VEXA_WINE_DEBUGSTR), a record a line
#   exit             the exit code as the program returns it (-1 and so on; none: 0)
#   program-files/   files placed beside a private copy of the program, which runs
#                    instead of the built one
#   debugger         the stand-in debugger beside a private copy of the program: first
#                    word the variant (full, noinit2, incomplete), the rest its options
#                    (state=N, trace, crash; see tests/scripthost/StandInDebugger.cpp;
#                    in-current-folder puts it into the current folder instead)
#   meshport         the stand-in FBX bridge beside a private copy of the program: the
#                    variant (full, noimport; see tests/modelscript/StandInMeshport.cpp),
#                    then in-current-folder to put it into the current folder instead.
#                    It logs to meshport.log in the current folder (see expected-files)
#   dbghelp          under wine, the stand-in crash dump writer (tests/scripthost/
#                    StandInDbgHelp.cpp) beside a private copy of the program, in place of
#                    the system's, whose full-memory dump takes minutes there; natively
#                    nothing (the program writes its own text report)
#   expect-files     names (one a line) that must exist in the current folder afterwards
#   links            symbolic links made in the current folder before the run, one a
#                    line: the link's path, a blank, what it points to
#   expect-links     names (one a line) that must still be symbolic links afterwards
#   tools            built test programs (beside MODELTOOL) copied into the current
#                    folder, one a line: the program's name, a blank, the path to copy it
#                    to (it may hold blanks; ".exe" is added for a Windows program)
#   env              environment variables of the run, one a line: NAME=VALUE (@CWD@
#                    stands for the current folder of the run). A drive VEXA_DRIVE_X is
#                    mapped under wine too, by a link X: in the prefix's dosdevices for
#                    the time of the run
#   pdrive/          the case's P: folder: copied with the other files (to pdrive/ of the
#                    current folder, where expect-files, expected-files and dumps reach
#                    it), and drive P: maps to it (VEXA_DRIVE_P natively, a link p: in
#                    the prefix's dosdevices under wine; such cases hold a ctest lock)
#   read-only        names (one a line) made read-only by their mode bits before the run
#   native-only      the case opens windows that nobody answers where there are windows
#                    (the source-control options), or needs what only POSIX gives (files
#                    written through symbolic links): under wine it is skipped (exit 77)
#   expected-files/  files that the current folder must hold afterwards, byte for byte
#                    (at the same relative paths; symbolic links are followed)
#   dumps            names (one a line) of model files in the current folder afterwards:
#                    each is printed by "MODELTOOL dump" (the canonical dump; a file that
#                    does not load prints "load failed" first) and compared with
#                    expected-dumps/NAME
# Line ends: compared exactly on POSIX; a Windows program writes in text mode, so there
# "\r\n" in the outputs and in the expected outputs counts as "\n".
set -u
. "$(dirname "$0")/wine-output.sh"
case_dir=$1 kvscript=$2 work_root=$3 standin_dir=$4 modeltool=$5
shift 5
emulator=("$@")
name=$(basename "$case_dir")
work="$work_root/$name"
rm -rf "$work"
mkdir -p "$work/cwd"

(cd "$case_dir" && tar chf - --exclude=args --exclude=stdin --exclude=expected-stdout --exclude=expected-stderr \
  --exclude=exit --exclude=program-files --exclude=debugger --exclude=expect-files --exclude=links \
  --exclude=expect-links --exclude=expected-files --exclude=dumps --exclude=expected-dumps --exclude=tools --exclude=env \
  --exclude=read-only --exclude=native-only --exclude=meshport --exclude=dbghelp --exclude=wine-debug .) |
  (cd "$work/cwd" && tar xf -)
ported=$(grep -rl --include='*.zqkvs' --include='*.py' -e @PORT@ "$work/cwd")
if [ -n "$ported" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  while IFS= read -r file; do sed -i "s/@PORT@/$port/g" "$file"; done <<< "$ported"
fi
if [ -f "$case_dir/links" ]; then
  while read -r link target || [ -n "$link" ]; do
    [ -n "$link" ] && ln -s "$target" "$work/cwd/$link"
  done < "$case_dir/links"
fi

if [ -f "$case_dir/tools" ]; then
  exe=
  case "$kvscript" in *.exe) exe=.exe ;; esac
  while read -r tool destination || [ -n "$tool" ]; do
    [ -z "$tool" ] && continue
    mkdir -p "$(dirname "$work/cwd/$destination")"
    cp "$(dirname "$modeltool")/$tool$exe" "$work/cwd/$destination$exe"
  done < "$case_dir/tools"
fi
run_env=()
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && run_env+=("${line//@CWD@/$work/cwd}")
  done < "$case_dir/env"
fi
[ -d "$case_dir/pdrive" ] && run_env+=("VEXA_DRIVE_P=$work/cwd/pdrive")
if [ -f "$case_dir/read-only" ]; then
  while read -r file || [ -n "$file" ]; do
    [ -n "$file" ] && chmod a-w "$work/cwd/$file"
  done < "$case_dir/read-only"
fi

program=$kvscript
debugger_options=
if [ -d "$case_dir/program-files" ] || [ -f "$case_dir/debugger" ] || [ -f "$case_dir/meshport" ] ||
  [ -f "$case_dir/dbghelp" ]; then
  mkdir -p "$work/program"
  cp "$kvscript" "$work/program/"
  program="$work/program/$(basename "$kvscript")"
  [ -d "$case_dir/program-files" ] && cp -r "$case_dir/program-files/." "$work/program/"
  # Plants the built stand-in library BUILT under the name the program loads (NAME with
  # the platform's prefix and suffix): beside the program copy, or, with the third
  # argument in-current-folder, in the current folder, where it must never be found.
  place_standin() { # NAME BUILT [in-current-folder]
    local destination="$work/program"
    [ "$3" = in-current-folder ] && destination="$work/cwd"
    case "$kvscript" in
      *.exe) cp "$standin_dir/$2.dll" "$destination/$1.dll" ;;
      *) cp "$standin_dir/lib$2.so" "$destination/lib$1.so" ;;
    esac
  }
  if [ -f "$case_dir/debugger" ]; then
    read -r variant debugger_options < "$case_dir/debugger"
    case "$variant" in
      full) built=Trevisk ;;
      noinit2) built=TreviskNoInit2 ;;
      incomplete) built=TreviskIncomplete ;;
      *) echo "unknown debugger variant $variant"; exit 1 ;;
    esac
    placement=
    [[ " $debugger_options " == *" in-current-folder "* ]] && placement=in-current-folder
    place_standin Trevisk "$built" "$placement"
  fi
  if [ -f "$case_dir/meshport" ]; then
    read -r variant placement < "$case_dir/meshport"
    case "$variant" in
      full) built=Meshport ;;
      noimport) built=MeshportNoImport ;;
      *) echo "unknown meshport variant $variant"; exit 1 ;;
    esac
    place_standin Meshport "$built" "$placement"
  fi
  if [ -f "$case_dir/dbghelp" ] && [[ "$kvscript" == *.exe ]]; then
    cp "$standin_dir/DbgHelp.dll" "$work/program/DbgHelp.dll"
    # Wine takes its own DbgHelp.dll before one beside the program unless told otherwise.
    run_env+=("VEXA_WINE_NATIVE_DLLS=dbghelp")
  fi
fi

windows=0
case "$program" in *.exe) windows=1 ;; esac
wine_debug=0
[ $windows = 1 ] && [ -f "$case_dir/wine-debug" ] && wine_debug=1 && run_env+=("VEXA_WINE_DEBUGSTR=1")
if [ $windows = 1 ] && [ -f "$case_dir/native-only" ]; then
  echo "$name: runs natively only"
  exit 77
fi

# @CWD@ in an argument is the current folder of the run as the program's system names it.
cwd_arg="$work/cwd"
[ $windows = 1 ] && cwd_arg="Z:${cwd_arg//\//\\}"
args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do args+=("${line//@CWD@/$cwd_arg}"); done < "$case_dir/args"
fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input="$case_dir/stdin"

# Under wine the wine runner links each mapped drive in the prefix (its first argument)
# for the run.
drive_links=()
if [ $windows = 1 ]; then
  wine_drives=
  for setting in "${run_env[@]}"; do
    if [[ "$setting" =~ ^VEXA_DRIVE_([A-Za-z])=(.*)$ ]]; then
      letter=${BASH_REMATCH[1],,}
      wine_drives+=" $letter:=${BASH_REMATCH[2]}"
      drive_links+=("${emulator[1]}/dosdevices/$letter:")
    fi
  done
  [ -n "$wine_drives" ] && run_env+=("VEXA_WINE_DRIVES=$wine_drives")
fi
(cd "$work/cwd" && env "${run_env[@]}" VEXA_TEST_DEBUGGER="$debugger_options" "${emulator[@]}" "$program" "${args[@]}" \
  < "$input" > "$work/stdout" 2> "$work/stderr")
code=$?
for link in "${drive_links[@]}"; do rm -f "$link"; done

expected_code=0
[ -f "$case_dir/exit" ] && expected_code=$(tr -d ' \r\n' < "$case_dir/exit")
expected_code=$(( (expected_code + 256) % 256 ))

# The current folder as the program writes it ("\" separators; under wine on drive Z:),
# and as an argument's @CWD@ gave it, reads @CWD@ in the expectations.
cwd_shown=$(cd "$work/cwd" && pwd)
cwd_shown=${cwd_shown//\//\\}
[ $windows = 1 ] && cwd_shown="Z:$cwd_shown"
for stream in stdout stderr; do
  if [ $wine_debug = 1 ]; then
    content=$(windows_output "$work/$stream" | debugger_records; echo .)
  elif [ $windows = 1 ]; then
    content=$(windows_output "$work/$stream"; echo .)
  else
    content=$(cat "$work/$stream"; echo .)
  fi
  content=${content%.}
  content=${content//"$cwd_shown"/@CWD@}
  # and as the arguments gave it (natively with "/" separators)
  printf '%s' "${content//"$cwd_arg"/@CWD@}" > "$work/$stream.txt"
done
: > "$work/expected-stdout"
if [ -f "$case_dir/expected-stdout" ]; then
  if [ $windows = 1 ]; then
    sed 's/\r$//' "$case_dir/expected-stdout" > "$work/expected-stdout"
  else
    cp "$case_dir/expected-stdout" "$work/expected-stdout"
  fi
fi
: > "$work/expected-stderr"
if [ -f "$case_dir/expected-stderr" ]; then
  if [ $wine_debug = 1 ]; then
    sed -e 's/\r$//' -e 's/^debug: //' "$case_dir/expected-stderr" > "$work/expected-stderr"
  elif [ $windows = 1 ]; then
    grep -v '^debug: ' "$case_dir/expected-stderr" > "$work/expected-stderr"
  else
    sed 's/^debug: //' "$case_dir/expected-stderr" > "$work/expected-stderr"
  fi
fi

status=0
if ! cmp -s "$work/expected-stdout" "$work/stdout.txt"; then
  echo "== $name: standard output differs (expected, then actual)"
  diff "$work/expected-stdout" "$work/stdout.txt"
  status=1
fi
if ! cmp -s "$work/expected-stderr" "$work/stderr.txt"; then
  echo "== $name: error output differs (expected, then actual)"
  diff "$work/expected-stderr" "$work/stderr.txt"
  status=1
fi
if [ "$code" != "$expected_code" ]; then
  echo "== $name: exit code $code, expected $expected_code"
  status=1
fi
# Each name of the control file $1 must pass the test $2 (-e, -L) afterwards; $3 says
# what is wrong when it does not.
check_names() {
  local file
  [ -f "$case_dir/$1" ] || return 0
  while IFS= read -r file || [ -n "$file" ]; do
    [ -z "$file" ] && continue
    if ! test "$2" "$work/cwd/$file"; then
      echo "== $name: $file $3"
      status=1
    fi
  done < "$case_dir/$1"
}
check_names expect-files -e "is missing after the run"
check_names expect-links -L "is no longer a symbolic link after the run"
if [ -d "$case_dir/expected-files" ]; then
  while IFS= read -r -d '' file; do
    file=${file#./}
    if ! cmp -s "$case_dir/expected-files/$file" "$work/cwd/$file"; then
      echo "== $name: $file differs from expected-files/$file (or is missing)"
      status=1
    fi
  done < <(cd "$case_dir/expected-files" && find -L . -type f -print0)
fi
if [ -f "$case_dir/dumps" ]; then
  while IFS= read -r file || [ -n "$file" ]; do
    file=${file%$'\r'}
    [ -z "$file" ] && continue
    dump="$work/dump-${file//\//_}.txt"
    (cd "$work/cwd" && "${emulator[@]}" "$modeltool" dump "$file" > "$dump.raw" 2> /dev/null)
    dumped=$?
    { [ $dumped != 0 ] && echo "load failed"; sed 's/\r$//' "$dump.raw"; } > "$dump"
    if ! cmp -s "$case_dir/expected-dumps/$file" "$dump"; then
      echo "== $name: the dump of $file differs (expected, then actual)"
      diff "$case_dir/expected-dumps/$file" "$dump"
      status=1
    fi
  done < "$case_dir/dumps"
fi
[ $status = 0 ] && rm -rf "$work"
exit $status
