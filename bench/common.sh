# Sourced by the run-*.sh scripts from the tree's root.

# build_release TARGET...: installs what is missing and builds the targets in the release
# build (build/release, test tools included).
build_release() {
  bash tools/install-deps.sh
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build build/release --target "$@" >/dev/null
}

# release_kvscript: the KvScript that a script times, in $kvscript: KVSCRIPT when set (to
# time another build, for a before and after), else the release build, built first.
release_kvscript() {
  kvscript=${KVSCRIPT:-}
  if [ -z "$kvscript" ]; then
    build_release KvScript
    kvscript=build/release/scripthost/KvScript
  fi
}

# release_test_tool TARGET [PATH]: the test tool that a script times, in $tool: PATH when
# given and not empty (a tool of another build, for a before and after), else the release
# build's build/release/tests/TARGET, built first.
release_test_tool() {
  tool=${2:-}
  if [ -z "$tool" ]; then
    build_release "$1"
    tool=build/release/tests/$1
  fi
}

# release_model_tools: the KvScript and the level generator (modelgrid) that a script
# times, in $kvscript and $generator (absolute paths): KVSCRIPT and MODELGRID when set,
# else those of the release build, built first.
release_model_tools() {
  kvscript=${KVSCRIPT:-} generator=${MODELGRID:-}
  if [ -z "$kvscript" ] || [ -z "$generator" ]; then
    build_release KvScript modelgrid
    kvscript=${kvscript:-build/release/scripthost/KvScript}
    generator=${generator:-build/release/tests/modelgrid}
  fi
  kvscript=$(realpath "$kvscript") generator=$(realpath "$generator")
}

# best_us RUNS COMMAND...: the shortest of RUNS runs of the command, in microseconds
# (its output and exit code ignored).
best_us() {
  local runs=$1 best=
  shift
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    local us=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

# best_ms RUNS COMMAND...: the same in milliseconds.
best_ms() {
  echo $(( $(best_us "$@") / 1000 ))
}

# best_cpu_ms RUNS COMMAND...: the least CPU time (user and system) of RUNS runs of the
# command, in milliseconds: a machine busy with other work stretches the wall time of a
# run, not its CPU time.
best_cpu_ms() {
  local runs=$1 best=
  shift
  for _ in $(seq "$runs"); do
    local times ms
    times=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1 || true; } 2>&1 )
    ms=$(awk -v t="$times" 'BEGIN { split(t, a, " "); printf "%d", (a[1] + a[2]) * 1000 }')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# crafted_names KIND COUNT: COUNT names of one length from the release build's namecraft
# (built first by the caller): KIND fnv (one hash under the former name hash), keyed (one
# bucket under the guessed key 0, 0) or ordinary.
crafted_names() {
  build/release/tests/namecraft "$@"
}

# crafted_head, then crafted_row COUNT WHAT KIND CRAFTED_MS ORDINARY_MS per row: the table
# of names built to share a bucket beside ordinary ones, with the ratio of their CPU times.
crafted_head() {
  printf '%-8s %-10s %-8s %15s %15s %8s\n' names what crafted "crafted cpu ms" "ordinary cpu ms" ratio
}
crafted_row() {
  awk -v n="$1" -v w="$2" -v k="$3" -v c="$4" -v o="$5" \
    'BEGIN { printf "%-8d %-10s %-8s %15d %15d %8.2f\n", n, w, k, c, o, (o > 0 ? c / o : 0) }'
}
