#!/usr/bin/env bash
# Cross-builds vexoplay.exe and vexotool.exe for Windows with mingw-w64, statically linked:
# 64-bit into build/windows-64/, 32-bit into build/windows-32/.
#   --package   also makes vexoplay-VERSION-windows-64.zip and -32.zip in build/
#   --tests     also builds the tests that run under Wine
#   --only 64|32  builds one of the two
# The demo, the closing animation and the icon files come from a native build
# (VEXO_HOST_BUILD, by default build/release; its targets demo, icon and closing_video).
# libpng and libsndfile are cross-built from Debian's source packages (apt-get source, which
# needs the deb-src entry that scripts/deps.sh adds) into build/windows-deps-BITS/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VEXO_JOBS:-$(nproc)}
package=0 tests=0 only=""
while [ $# -gt 0 ]; do
  case $1 in
    --package) package=1 ;;
    --tests) tests=1 ;;
    --only) only=$2; shift ;;
    *) echo "usage: scripts/windows.sh [--package] [--tests] [--only 64|32]" >&2; exit 2 ;;
  esac
  shift
done

sources=build/windows-src
fetch_sources() {
  [ -f $sources/.done ] && return
  rm -rf $sources && mkdir -p $sources
  # The newest sources, else the release's own (a mirror may lack an update's sources).
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  (cd $sources && { apt-get source -qq -o APT::Sandbox::User=root libpng1.6 libsndfile >/dev/null 2>&1 ||
    apt-get source -qq -o APT::Sandbox::User=root libpng1.6/"$codename" libsndfile/"$codename" >/dev/null; }) || {
    echo "windows.sh: apt-get source failed (run scripts/deps.sh as root for the deb-src entry)" >&2
    exit 1
  }
  touch $sources/.done
}

# build_deps TRIPLET PREFIX: libpng (over mingw's zlib) and libsndfile (WAV and the other
# built-in formats; no external codecs), static.
build_deps() {
  local triplet=$1 prefix=$2
  [ -f "$prefix/.done" ] && return
  local toolchain=$root/cmake/$triplet.cmake common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
  cmake -S $sources/libpng1.6-*/ -B "$prefix/build-png" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
  cmake --build "$prefix/build-png" -j"$jobs" --target install >/dev/null
  cmake -S $sources/libsndfile-*/ -B "$prefix/build-sndfile" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${common[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DBUILD_REGTEST=OFF >/dev/null
  cmake --build "$prefix/build-sndfile" -j"$jobs" --target install >/dev/null
  rm -rf "$prefix/build-png" "$prefix/build-sndfile"
  touch "$prefix/.done"
}

host=${VEXO_HOST_BUILD:-build/release}
host_outputs() {
  [ -f "$host/CMakeCache.txt" ] || cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$host" -j"$jobs" --target demo icon closing_video >/dev/null
}

# build BITS TRIPLET
build() {
  local bits=$1 triplet=$2 dir=build/windows-$1 prefix=$root/build/windows-deps-$1
  echo "-- Windows $bits-bit ($triplet)"
  build_deps "$triplet" "$prefix"
  local with_tests=OFF emulator=()
  [ $tests = 1 ] && with_tests=ON emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=wine)
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$triplet.cmake" -DVEXO_WINDOWS_DEPS="$prefix" \
    -DVEXO_HOST_BUILD="$host" \
    -DCMAKE_BUILD_TYPE=Release -DVEXO_TESTS=$with_tests "${emulator[@]}" -DVEXO_BENCH=OFF >/dev/null
  cmake --build "$dir" -j"$jobs"
  [ $package = 1 ] && cmake --build "$dir" --target windows_package
  return 0
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "windows.sh: mingw-w64 is not installed" >&2; exit 1; }
fetch_sources
host_outputs
host=$(cd "$host" && pwd)
[ "$only" = 32 ] || build 64 x86_64-w64-mingw32
[ "$only" = 64 ] || build 32 i686-w64-mingw32
