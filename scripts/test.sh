#!/usr/bin/env bash
# Runs every test: the format check, the include graph, release build, the Windows builds (64- and
# 32-bit) under Wine, the web build, ASan+UBSan build, TSan build of the sound tests, the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export VEXO_DESKTOP=headless VEXO_SOUND=virtual

step() { echo; echo "== $*"; }

step "format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

step "include graph (no folder includes a folder above it)"
bash scripts/include_graph.sh

step "release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs" --timeout 300

step "64-bit Windows build (mingw-w64) and its tests under Wine"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null && command -v xdotool >/dev/null; then
  bash scripts/windows.sh --tests --only 64
  bash tests/windows/wine_test.sh build/windows-64 build/release
else
  echo "-- skipped: the Windows build needs mingw-w64, wine and xdotool (scripts/deps.sh installs them)"
fi

step "32-bit Windows build under Wine"
# The two programs only (about two minutes on two cores); the test programs, which the 64-bit
# build runs, would add one more (scripts/windows.sh --tests --only 32 builds them).
if command -v i686-w64-mingw32-g++-posix >/dev/null && dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "ok installed" &&
  command -v xdotool >/dev/null; then
  bash scripts/windows.sh --only 32
  bash tests/windows/wine_test.sh build/windows-32 build/release
else
  echo "-- skipped: the 32-bit Windows build needs mingw-w64, wine32:i386 and xdotool (scripts/deps.sh installs them)"
fi

step "web build and its tests (node, headless Chromium)"
if command -v emcc >/dev/null && command -v node >/dev/null && command -v npm >/dev/null && command -v chromium >/dev/null; then
  VEXO_JOBS=$jobs bash scripts/web.sh
  (cd web && npm ci --no-audit --no-fund --loglevel=error && node --test tests/)
else
  echo "-- skipped: the web build needs emcc, node, npm and chromium (apt-get install emscripten nodejs npm chromium)"
fi

step "address and undefined-behaviour sanitizer build"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_SANITIZE=address,undefined -DVEXO_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 600

step "thread sanitizer build of the sound tests"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_SANITIZE=thread -DVEXO_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target test_audio test_vexo test_win32
ctest --test-dir build/tsan --output-on-failure -j"$jobs" --timeout 600 -L '^(audio|vexo|win32)$'

step "fuzzers"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXO_SANITIZE=address,undefined -DVEXO_FUZZ=ON -DVEXO_TESTS=OFF -DVEXO_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target fuzzers
seconds=${VEXO_FUZZ_SECONDS:-60}
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpus_$name
  mkdir -p "$corpus"
  seeds=fuzz/corpus/${name#fuzz_}
  echo "-- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) 2>&1 | tail -n 15
done
echo; echo "all tests passed"
