#!/usr/bin/env bash
# Runs the keychain test against a real Secret Service: a private session bus with an unlocked
# gnome-keyring in a throw-away home.
set -euo pipefail
test_binary="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
  echo -n "quorvane-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  QUORVANE_TEST_KEYRING=1 "$0"' "$test_binary"
