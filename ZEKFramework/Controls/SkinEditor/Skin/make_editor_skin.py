#!/usr/bin/env python3
"""Writes the skin editor's application skin "Framework.Skinning" as one
application-skin document: base.py first, then every module of windows/ in
name order. Usage: make_editor_skin.py OUTPUT"""

import importlib
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True

import base  # noqa: E402
from kit import EditorSkin  # noqa: E402


def build():
    skin = EditorSkin()
    base.contribute(skin)
    for path in sorted((HERE / "windows").glob("*.py")):
        if path.name.startswith("_"):
            continue
        module = importlib.import_module("windows." + path.stem)
        module.contribute(skin)
    return skin.document("Framework.Skinning")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__.splitlines()[-1] + "\n")
        return 2
    text = json.dumps(build(), indent=1, ensure_ascii=False) + "\n"
    output = pathlib.Path(argv[1])
    temporary = output.with_name(output.name + ".tmp")
    temporary.write_text(text, encoding="utf-8")
    temporary.replace(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
