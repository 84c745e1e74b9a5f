#!/usr/bin/env python3
# Fails when a source file includes a header of a layer it may not use: an include pointing
# up the layers or sideways between subsystems, an FLTK header below the user interface, or a
# path climbing out of its folder ("../"). Usage: check_layers.py SOURCE_ROOT
import pathlib
import re
import sys

LOW = {"base", "platform"}
SUBSYSTEMS = {"zip", "embed", "inkfolio"}
# What each folder may include, itself included.
ALLOWED = {
    "base": {"base"},
    "platform": {"base", "platform"},
    "ui": LOW | {"ui"},
    "zip": LOW | {"zip"},
    "embed": LOW | {"embed"},
    "inkfolio": LOW | {"inkfolio"},
    "widgets": LOW | {"ui", "widgets"},
    "viewer": LOW | SUBSYSTEMS | {"ui", "widgets", "viewer"},
    "wizard": LOW | SUBSYSTEMS | {"ui", "widgets", "wizard"},
    "tools": LOW | SUBSYSTEMS | {"ui", "widgets", "tools"},
}
NO_FLTK = {"base", "platform", "zip", "embed", "inkfolio"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(root):
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, header = m.groups()
                where = f"{path.relative_to(root)}:{number}"
                if quote == "<":
                    if folder in NO_FLTK and header.startswith("FL/"):
                        yield f"{where}: {folder}/ may not include FLTK ({header})"
                    continue
                if ".." in header.split("/"):
                    yield f"{where}: include \"{header}\" climbs out of its folder"
                    continue
                top = header.split("/")[0] if "/" in header else None
                if top in ALLOWED and top not in allowed:
                    uses = ", ".join(sorted(allowed - {folder})) or "nothing else"
                    yield f"{where}: {folder}/ may not include {header} (it may use: {uses})"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(problems(root))
    for p in found:
        print(p)
    if found:
        print(f"{len(found)} include(s) against the layers")
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
