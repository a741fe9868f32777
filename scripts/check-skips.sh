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
  # GoogleTest marks each skipped test, below the reason the test gave, and lists them again at
  # the end (ctest only repeats the mark: its skip is GoogleTest's). The mark need not open its
  # line: a message on the error stream without a line end may stand before it.
  if grep -q -F '[  SKIPPED ]' "$log"; then
    echo "<!> Tests skipped in $log:"
    grep -B 2 -F '[  SKIPPED ]' "$log" | grep -v -e '^\[ RUN ' -e '^--$' || true
    skipped=1
  fi
done
exit $skipped
