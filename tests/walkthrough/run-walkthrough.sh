#!/usr/bin/env bash
# Runs the built quorvane program the way a screen-reader user would: on a private X server
# (Xvfb), in a private D-Bus session with an unlocked keyring, against the local backend, driven
# only through the accessibility tree (AT-SPI). Saves a screenshot of every screen it passes and
# prints the folder. Exit 77 (CTest: skipped) when a needed program is missing.
#   run-walkthrough.sh BUILD_DIR [SCREENSHOT_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
shots="${2:-$build/walkthrough-screenshots}"
python=/usr/bin/python3 # Debian's, which has python3-pyatspi

for tool in Xvfb dbus-run-session gnome-keyring-daemon "$python"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed; skipping"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed; skipping"; exit 77; }

work="$(mktemp -d)"
xvfb=""
session=""
cleanup() {
    # The walkthrough stops the programs it started when it gets SIGTERM.
    # The group lives while any of its members does (the bus ends at once; the walkthrough first
    # stops what it started).
    if [ -n "$session" ] && kill -0 -- "-$session" 2>/dev/null; then
        kill -TERM -- "-$session" 2>/dev/null || true
        for _ in $(seq 1 200); do kill -0 -- "-$session" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$session" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A throw-away home: the store, the keyring and the settings of this run live in it.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/fb" && chmod 700 "$XDG_RUNTIME_DIR"

# The server writes its screen to $work/fb/Xvfb_screen0 (XWD), which the screenshots read. It
# picks a free display number itself; a server that is not there moments later (another one won
# the number) is replaced, up to three times.
start_xvfb() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 2560x1440x24 -fbdir "$work/fb" -nolisten tcp -nocursor -noreset \
        3>"$work/display" 2>>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    display="$(head -n 1 "$work/display")"
    sleep 0.5
    kill -0 "$xvfb" 2>/dev/null && [ -S "/tmp/.X11-unix/X$display" ]
}
for attempt in 1 2 3; do
    start_xvfb && break
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; xvfb=""; }
    [ "$attempt" = 3 ] && { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
done
export DISPLAY=":$display"

mkdir -p "$shots"
rm -f "$shots"/*.png
echo "screenshots: $shots"
# Its own process group, so an interrupted run can stop the walkthrough and what it started.
setsid dbus-run-session -- "$python" "$here/walkthrough.py" --build "$build" --screenshots "$shots" \
    --framebuffer "$work/fb/Xvfb_screen0" --work "$work" &
session=$!
status=0
wait "$session" || status=$?
session=""
if [ "$status" != 0 ] && ! kill -0 "$xvfb" 2>/dev/null; then
    echo "the X server had ended:"; cat "$work/xvfb.log"
fi
exit "$status"
