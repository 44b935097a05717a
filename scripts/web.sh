#!/usr/bin/env bash
# Builds the web player into build/web/ (index.html, vexoplay.js, vexoplay.wasm, demo.vxo);
# with --serve [PORT] then serves that folder on 127.0.0.1 and prints the address.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
port=8080
if [ "${1:-}" = "--serve" ]; then
  serve=1
  [ -n "${2:-}" ] && port=$2
  [[ $port =~ ^[0-9]+$ ]] && [ "$port" -le 65535 ] || { echo "web.sh: bad port $port" >&2; exit 2; }
elif [ $# -gt 0 ]; then
  echo "usage: bash scripts/web.sh [--serve [PORT]]" >&2
  exit 2
fi
for tool in emcmake emcc node; do
  command -v "$tool" >/dev/null || { echo "web.sh: $tool is missing (apt-get install emscripten nodejs)" >&2; exit 1; }
done
jobs=${VEXO_JOBS:-$(nproc)}
# Debian's emscripten finds its optimiser's node modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The toolchain's library cache, in the build folder when the system one is not writable.
if [ -z "${EM_CACHE:-}" ] && [ ! -w "$(dirname "$(command -v emcc)")/../share/emscripten/cache" ]; then
  export EM_CACHE=$PWD/build/emscripten-cache
fi

# The demo comes from the native generator.
[ -f build/release/CMakeCache.txt ] || cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs" --target demo >/dev/null

# emcmake names the configure command on stderr first; the rest of stderr stays.
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DVEXO_WEB_OUT="$PWD/build/web" >/dev/null \
  2> >(grep -v '^configure: ' >&2)
cmake --build build/web-build -j"$jobs"
cp build/release/demo.vxo build/web/demo.vxo
echo "web player in build/web/: $(cd build/web && echo *)"

if [ "$serve" = 1 ]; then
  exec node web/serve.mjs build/web "$port"
fi
