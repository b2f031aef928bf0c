#!/usr/bin/env python3
"""Checks the include rules of src/ (see docs/architecture.md).

Reads the manifest CMake writes (one "<layer> <path relative to src/>" line per listed file) and
fails on any include that runs from a lower layer to a higher one, and on any include of another
feature's private file (a file below a sub-folder of its feature folder).

usage: check-layers.py MANIFEST SRC_DIR
"""
import os
import re
import sys

LAYERS = ["core", "records", "services", "holders", "screens", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"|Q_MOC_INCLUDE\("([^"]+)"\)', re.M)


def main(manifest, src):
    layer_of = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                layer, path = line.split()
                if layer not in LAYERS:
                    sys.exit(f"{path}: unknown layer {layer!r} (one of {', '.join(LAYERS)})")
                layer_of[path] = layer
    by_name = {os.path.basename(p): p for p in layer_of}
    problems = []
    for path, layer in sorted(layer_of.items()):
        if not path.endswith((".h", ".cpp")):
            continue
        feature = path.split("/")[0]
        with open(os.path.join(src, path), encoding="utf-8") as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            target = m.group(1) or m.group(2)
            if "/" not in target and target in by_name:
                target = by_name[target]  # every source folder is on the include path
            if target not in layer_of:
                if os.path.exists(os.path.join(src, target)):
                    problems.append(f"{path}: includes {target}, which no feature lists")
                continue  # a Qt or system header
            target_feature = target.split("/")[0]
            if LAYERS.index(layer_of[target]) > LAYERS.index(layer):
                problems.append(f"{path} ({layer}) includes {target} ({layer_of[target]}): "
                                "a lower layer may not include a higher one")
            if target_feature != feature and target.count("/") > 1:
                problems.append(f"{path} includes {target}, a private file of {target_feature}/")
    for p in problems:
        print(p)
    print(f"checked {sum(1 for p in layer_of if p.endswith(('.h', '.cpp')))} files: "
          f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
