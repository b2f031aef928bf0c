#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that the files land where a Linux
# desktop looks for them, and that the installed desktop entry and AppStream data validate.
#   check-install.sh BUILD_DIR APP_ID "ICON SIZES"
set -euo pipefail
build="$1" app_id="$2" sizes="$3"
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed; skipping"; exit 77; }
done
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
expect() {
    if [ -f "$prefix/$1" ]; then echo "ok   $1"; else echo "MISSING $1"; status=1; fi
}
expect bin/quorvane
expect "share/applications/$app_id.desktop"
expect "share/metainfo/$app_id.metainfo.xml"
expect "share/icons/hicolor/scalable/apps/$app_id.svg"
for size in $sizes; do
    png="share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    expect "$png"
    if [ -f "$prefix/$png" ]; then
        # PNG header: width and height are big-endian 32-bit numbers at bytes 16 and 20.
        read -r w h < <(od -An -j16 -N8 -tu1 "$prefix/$png" |
            awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
        [ "$w" = "$size" ] && [ "$h" = "$size" ] || { echo "WRONG SIZE $png: ${w}x$h"; status=1; }
    fi
done
expect share/doc/quorvane/fonts/README.md
expect share/doc/quorvane/fonts/Comfortaa-OFL.txt
expect share/doc/quorvane/fonts/Jura-OFL.txt
expect share/doc/quorvane/fonts/MaterialIcons-LICENSE.txt
[ -x "$prefix/bin/quorvane" ] || { echo "bin/quorvane is not executable"; status=1; }

# The desktop entry names a program and an icon that the install provides.
grep -qx "Exec=quorvane" "$prefix/share/applications/$app_id.desktop" || { echo "Exec is not quorvane"; status=1; }
grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" || { echo "Icon is not $app_id"; status=1; }
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || status=1
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || status=1

# Nothing outside the expected folders (no test programs, tools or static libraries).
unexpected="$(cd "$prefix" && find . -type f | grep -v -e '^./bin/quorvane$' -e '^./share/applications/' \
    -e '^./share/metainfo/' -e '^./share/icons/hicolor/' -e '^./share/doc/quorvane/' || true)"
[ -z "$unexpected" ] || { echo "unexpected files installed:"; echo "$unexpected"; status=1; }
exit $status
