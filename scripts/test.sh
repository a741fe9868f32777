#!/usr/bin/env bash
# Installs what is missing, builds everything in build-test/ and runs every test:
# the unit tests directly and the OpenGL tests under Xvfb with Mesa's software renderer.
# Any skipped test fails it (scripts/check-skips.sh).
# Arguments are passed on to CMake when it configures build-test/ (CI passes its own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build-test -j "$jobs"
cd build-test
# A skipped test fails the run too: with everything installed, nothing should skip.
ctest -L unit -j "$jobs" --output-on-failure --timeout 300 --no-tests=error
bash ../scripts/check-skips.sh Testing/Temporary/LastTest.log
# One at a time: the software renderer is itself multi-threaded, and the end-to-end run of the
# game measures real frames. A build without the GL tests has none to run, and fails here.
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest -L gl -j 1 --output-on-failure --timeout 300 --no-tests=error
bash ../scripts/check-skips.sh Testing/Temporary/LastTest.log
