#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
exec ./build/bin/quillmere "$@"
