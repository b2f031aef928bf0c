#!/usr/bin/env python3
"""Times Python's csv.reader, converting each field with int() or float() where it parses, on a
statement file, and prints the figures next to bench_csv's (its JSON output) with their ratios.
Both sides are measured in CPU time of the process (medians), so a busy machine skews neither.

    python_csv_reader.py STATEMENT.csv BENCH_CSV.json
"""
import csv
import io
import json
import statistics
import sys
import time


def convert(field):
    try:
        return int(field)
    except ValueError:
        try:
            return float(field)
        except ValueError:
            return field


def read(text):
    return [[convert(field) for field in row] for row in csv.reader(io.StringIO(text, newline=""))]


def main():
    statement, cpp_json = sys.argv[1], sys.argv[2]
    with open(statement, encoding="utf-8", newline="") as f:
        text = f.read()
    size = len(text.encode("utf-8"))
    timings = []
    for _ in range(15):
        start = time.process_time()
        rows = read(text)
        timings.append(time.process_time() - start)
    python_ms = statistics.median(timings) * 1000

    with open(cpp_json) as f:
        results = {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("aggregate_name") == "median"}

    def ms(name):
        b = results[name + "_median"]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b["cpu_time"] * scale

    def mbps(name):
        b = results[name + "_median"]
        return b["input_bytes"] / (ms(name) / 1000) / 1e6

    read_ms = ms("BM_ConvertToList/statement")
    doubled_ms = ms("BM_ConvertToList/doubled_rows")
    write_ms = ms("BM_ConvertToCSV/statement")
    lines = [
        f"statement: {size} bytes, {len(rows)} rows",
        f"Python csv.reader + int/float: {python_ms:8.2f} ms  ({size / python_ms / 1e3:7.1f} MB/s)",
        f"convertToList:                 {read_ms:8.3f} ms  ({mbps('BM_ConvertToList/statement'):7.1f} MB/s)"
        f"  -> {python_ms / read_ms:.1f} times faster than Python (target >= 20, >= 400 MB/s)",
        f"decode + convertToList:        {ms('BM_DecodeAndConvertToList'):8.3f} ms"
        f"  ({mbps('BM_DecodeAndConvertToList'):7.1f} MB/s)",
        f"convertToCSV:                  {write_ms:8.3f} ms  ({mbps('BM_ConvertToCSV/statement'):7.1f} MB/s of output)"
        " (target >= 400 MB/s)",
        f"convertToList, twice the rows: {doubled_ms:8.3f} ms  -> {doubled_ms / read_ms:.2f} times (target <= 2.2)",
        f"convertToCSV, twice the rows:  {ms('BM_ConvertToCSV/doubled_rows'):8.3f} ms"
        f"  -> {ms('BM_ConvertToCSV/doubled_rows') / write_ms:.2f} times",
    ]
    worst_cases = {
        "worst_quoted_field": "one quoted field",
        "worst_only_commas": "only commas (1,000,001 empty fields)",
        "worst_only_line_feeds": "only line feeds (1,000,000 rows)",
        "worst_only_numbers": "only numbers",
        "worst_doubled_quotes": "one quoted field of doubled quotes",
    }
    for case, name in worst_cases.items():
        lines.append(f"worst case, {name}: {ms(f'BM_ConvertToList/{case}'):.2f} ms (target < 50 ms)")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
