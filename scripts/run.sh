#!/usr/bin/env bash
# Installs the packages, builds, starts the local backend with its sample data and runs the app against it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${QUORVANE_BUILD_DIR:-$root/build}"
log="$(mktemp)"
"$build/tools/local-backend/local-backend" --port 0 >"$log" 2>&1 &
backend=$!
trap 'kill $backend 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 1 100); do
  grep -q '^listening on ' "$log" && break
  sleep 0.1
done
url="$(sed -n 's/^listening on //p' "$log" | head -n 1)"
[ -n "$url" ] || { echo "the local backend did not start:"; cat "$log"; exit 1; }
# The local backend's default demo credentials (see: local-backend --help).
export QUORVANE_SUPABASE_URL="$url"
export QUORVANE_SUPABASE_ANON_KEY="${QUORVANE_SUPABASE_ANON_KEY:-local-anon-key}"
export QUORVANE_EMAIL="${QUORVANE_EMAIL:-demo@quorvane.local}"
export QUORVANE_PASSWORD="${QUORVANE_PASSWORD:-local-demo-password}"
export QUORVANE_GEMINI_API_KEY="${QUORVANE_GEMINI_API_KEY:-local-gemini-key}"
export QUORVANE_GEMINI_BASE_URL="$url"
"$build/src/quorvane"
