#!/usr/bin/env bash
# Installs the packages, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${QUORVANE_BUILD_DIR:-$root/build}"
# Our QML files must lint clean: any qmllint warning fails the run.
cmake --build "$build" --target all_qmllint
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)"
shots="$build/walkthrough-screenshots"
if [ -d "$shots" ] && ls "$shots"/*.png >/dev/null 2>&1; then
    echo "walkthrough screenshots: $shots"
    ls -1 "$shots"
fi
