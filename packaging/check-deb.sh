#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks its control data: the
# dependencies dpkg-shlibdeps found for the libraries the program links to, the QML modules it
# loads at run time, and the installed files.
#   check-deb.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1" app_id="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed; skipping"; exit 77; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; exit 1; }
deb="$(find "$out" -maxdepth 1 -name 'quorvane_*.deb' | head -n 1)"
[ -n "$deb" ] || { echo "no package written"; cat "$out/cpack.log"; exit 1; }
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb --info "$deb"

depends="$(dpkg-deb --field "$deb" Depends)"
names="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')"
status=0
# From dpkg-shlibdeps (the program's own links), and from the run-time list.
for pkg in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6network6 libqt6qml6 libqt6quick6 \
           libqt6keychain1 libsqlite3-0 qml6-module-qtquick-controls qt6-qpa-plugins; do
    grep -qxF "$pkg" <<<"$names" || { echo "Depends lacks $pkg"; status=1; }
done
# Versions come from the shlibs files, not from a hand-written list.
grep -Eq 'libqt6core6 \(>= [0-9]' <<<"$depends" || { echo "libqt6core6 has no version from dpkg-shlibdeps"; status=1; }

contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/bin/quorvane "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
            "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" "./usr/share/icons/hicolor/256x256/apps/$app_id.png"; do
    grep -q " $path\$" <<<"$contents" || { echo "package lacks $path"; status=1; }
done
exit $status
