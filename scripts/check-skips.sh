#!/usr/bin/env bash
# Fails when a test run skipped a test. Reads the full output of the runs: a ctest log
# (<build>/Testing/Temporary/LastTest.log holds the output of every test, passed ones too, so it
# also shows a skip inside a program that ctest runs whole) or the saved output of a test program.
# A test that skips where scripts/setup.sh has installed everything it needs (as root, with a
# display) has not been tried at all, and a green run would hide that.
# Usage: check-skips.sh <output file>...
set -euo pipefail
skipped=0
for log in "$@"; do
  if [ ! -f "$log" ]; then
    echo "<!> No test output at $log"
    exit 1
  fi
  # GoogleTest marks each skipped test once with its time, below the reason the test gave. (ctest
  # only repeats that mark: its skip is GoogleTest's.)
  mark='^\[  SKIPPED \] .* ([0-9]* ms)$'
  if grep -q -e "$mark" "$log"; then
    echo "<!> Tests skipped in $log:"
    grep -B 2 -e "$mark" "$log" | grep -v -e '^\[ RUN ' -e '^--$' || true
    skipped=1
  fi
done
exit $skipped
