#!/usr/bin/env bash
# Generates the 1,000,000-byte statement, runs the codec's benchmarks and Python's csv.reader on it in
# one run, and prints the figures with their ratios, then the table's memory.
#   bench/csv/run.sh            (build directory: $QUORVANE_BUILD_DIR or build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel 2 --target bench_csv
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bench="$build/bench/bench_csv"
"$bench" --write-statement="$work/statement.csv"
QUORVANE_BENCH_STATEMENT="$work/statement.csv" "$bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/bench.json" --benchmark_out_format=json
echo
python3 "$root/bench/csv/python_csv_reader.py" "$work/statement.csv" "$work/bench.json"
echo "memory: $(QUORVANE_BENCH_STATEMENT="$work/statement.csv" "$bench" --memory)"
