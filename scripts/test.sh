#!/usr/bin/env bash
# Installs what is missing, builds everything in build-test/ and runs every test:
# the unit tests directly and the OpenGL tests under Xvfb with Mesa's software renderer.
# Any skipped test fails it (scripts/check-skips.sh).
# Arguments are passed on to CMake when it configures build-test/ (CI passes its own).
# The build and the unit tests run one job per core; JOBS=<n> runs n at once instead.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "JOBS must be a whole number above 0, not \"$jobs\"" >&2; exit 2 ;;
esac
bash scripts/setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
echo "Building with $jobs jobs"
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
