#!/usr/bin/env bash
# Installs the Debian packages of a set, when any is missing:
#   install-deps.sh native   what the native release build of the programs needs
#   install-deps.sh tools    that, and the test library, which the build of the
#                            command-line tools configures with (tools/build-tools.sh)
#   install-deps.sh [all]    that, and what the tests, the Windows builds (mingw-w64,
#                            wine64 and 32-bit wine, Xvfb) and the benchmarks need
# 32-bit wine (wine32) is a package of the i386 architecture: the set "all" adds that
# architecture to dpkg first when it is missing.
set -euo pipefail
set_name=${1:-all}
packages=(cmake ninja-build ccache g++ zlib1g-dev liblzo2-dev libutf8proc-dev)
case $set_name in
  native) ;;
  tools) packages+=(libgtest-dev) ;;
  all)
    packages+=(libgtest-dev googletest libbenchmark-dev libmeshoptimizer-dev libtinyobjloader-dev qhull-bin
      g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
      wine wine64 wine32:i386 xvfb xauth lua5.4 time valgrind strace)
    ;;
  *) echo "usage: install-deps.sh [native|tools|all]" >&2; exit 2 ;;
esac
# One query for the whole set (a run of the wrapper asks on every start): each installed
# package as dpkg names it, with ":ARCH" after a name of another architecture, and after
# one of this architecture that may be installed for several.
arch=$(dpkg --print-architecture)
declare -A installed=()
while read -r name status; do
  if [ "$status" = ii ]; then installed[${name%:"$arch"}]=1; fi
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
