#!/usr/bin/env bash
# Sets up (Debian packages), builds the release build and the demo video, and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
# installable: all that `cmake --install build/release` takes; demo: the demo video.
cmake --build build/release -j"$(nproc)" --target installable demo
./build/release/vexotool info build/release/demo.vxo
./build/release/vexoplay build/release/demo.vxo
