#!/usr/bin/env bash
# Builds the statement CSV codec's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build directory and runs each for a number of seconds.
# Not part of the normal build or CI.
#
#   scripts/fuzz-csv.sh [seconds per target, default 300] [target...]
#
# Corpora and crash inputs go to fuzz-out/<target>/; seeds come from fuzz/seeds/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_csv_read fuzz_csv_roundtrip)
build="${QUORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    out="$root/fuzz-out/$target"
    mkdir -p "$out/corpus"
    echo "== $target for ${seconds}s"
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$out/" "$out/corpus" "$root/fuzz/seeds" || status=$?
done
exit $status
