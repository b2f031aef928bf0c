#!/usr/bin/env bash
# Runs a validator; exit 77 (CTest: skipped) when it is not installed.
#   check-tool.sh PROGRAM ARGS...
set -euo pipefail
command -v "$1" >/dev/null || { echo "$1 is not installed; skipping"; exit 77; }
exec "$@"
