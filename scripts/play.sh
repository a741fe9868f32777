#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it.
# The build runs one compile job per core; JOBS=<n> runs n at once instead (fewer need less
# memory on a small machine).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "JOBS must be a whole number above 0, not \"$jobs\"" >&2; exit 2 ;;
esac
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF
echo "Building with $jobs jobs"
cmake --build build -j "$jobs"
exec ./build/bin/quillmere "$@"
