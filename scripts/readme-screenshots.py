#!/usr/bin/env python3
"""Makes the README's screenshots from the running program: runs the walkthrough (which drives the
built quorvane through its accessibility tree and saves a screenshot of every screen it passes),
then keeps the main screens at half size in docs/screenshots.

    scripts/readme-screenshots.py [BUILD_DIR]

Needs a build (scripts/build.sh) and the walkthrough's packages (scripts/install-deps.sh).
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "docs", "screenshots")

# Walkthrough screenshot -> README file.
SCREENS = {
    "01-welcome": "welcome",
    "03-questions-account": "questions",
    "05-column-editor": "column-editor",
    "06-rankings": "rankings",
    "07-all-offers": "all-offers",
    "08-insights": "insights",
    "10-settings-dark": "settings-dark",
    "11-statement": "statement",
}


def read_png(path):
    """Width, height and rows of RGB bytes of an 8-bit RGB PNG whose rows are unfiltered (the
    walkthrough writes them so)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError("%s: not an 8-bit RGB PNG" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    rows = []
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            raise ValueError("%s: filtered rows are not read here" % path)
        rows.append(row[1:])
    return width, height, rows


def write_png(path, width, height, rows):
    """Writes RGB rows with the Sub filter, which suits flat screen colours."""
    raw = bytearray()
    for row in rows:
        raw.append(1)
        raw += row[:3]
        raw += bytes((row[i] - row[i - 3]) & 0xFF for i in range(3, len(row)))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def half(width, height, rows):
    """Each 2x2 block averaged into one pixel."""
    w, h = width // 2, height // 2
    out = []
    for y in range(h):
        a, b = rows[2 * y], rows[2 * y + 1]
        row = bytearray(w * 3)
        for x in range(w):
            i = 6 * x
            for c in range(3):
                row[3 * x + c] = (a[i + c] + a[i + 3 + c] + b[i + c] + b[i + 3 + c] + 2) // 4
        out.append(bytes(row))
    return w, h, out


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    with tempfile.TemporaryDirectory() as shots:
        subprocess.run([os.path.join(ROOT, "tests", "walkthrough", "run-walkthrough.sh"), build, shots], check=True)
        os.makedirs(OUT, exist_ok=True)
        for shot, name in SCREENS.items():
            path = os.path.join(OUT, name + ".png")
            write_png(path, *half(*read_png(os.path.join(shots, shot + ".png"))))
            print("%s (%d KiB)" % (os.path.relpath(path, ROOT), os.path.getsize(path) // 1024))


if __name__ == "__main__":
    main()
