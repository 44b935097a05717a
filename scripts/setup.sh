#!/usr/bin/env bash
# Sets up (Debian packages), builds the release build and plays the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target vexoplay vexotool
./build/release/vexoplay || true
