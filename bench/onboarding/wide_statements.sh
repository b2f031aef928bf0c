#!/usr/bin/env bash
# The column editor on wide statements: 10,000 columns (the widest it opens), 10,001 and 20,000
# (refused), and a 1,000,000-byte line of commas (refused), each in a process of its own so that each
# peak memory is its own. Prints one JSON line per shape.
#   bench/onboarding/wide_statements.sh   (build directory: $QUORVANE_BUILD_DIR or build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
cmake --build "$build" --parallel 2 --target wide_statement_probe
probe="$build/bench/wide_statement_probe"
export QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Material
for shape in 100 10000 10001 20000 "commas 999999"; do
    # shellcheck disable=SC2086 # "commas BYTES" is two arguments
    "$probe" $shape 2>/dev/null
done
