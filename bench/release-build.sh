# Sourced by the run-*.sh scripts from the tree's root: build_release TARGET... installs
# what is missing and builds the targets in the release build (build/release, test tools
# included).
build_release() {
  bash tools/install-deps.sh
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vexa-ccache}
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build build/release --target "$@" >/dev/null
}
