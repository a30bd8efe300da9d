"""The library table of doc/design.md against the layers the build declares.

    design_layers.py LAYER_LIST DESIGN_MD

LAYER_LIST is the build's list (cmake/KalboshLayer.cmake, kalbosh_write_layer_list): one layer a
line, "<kind> <name> <folder> <used layer>...". The table is the block of rows
"[group] <name> <path> -> <used>, <used>, ..." (uses may run on over lines of their own; "(...)"
instead of "->" for a layer that uses none). Every library, and every program outside the
tests, benchmarks and fuzz targets, must have its row, with its folder and exactly the layers it
uses; a row of the table names a layer of the build, or says it is built for Emscripten only.
"""
import re
import sys

NAME = r"kalbosh[a-z0-9_-]*"


def build_layers(path):
    layers = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) < 2:
                continue
            kind, name = fields[0], fields[1]
            folder = fields[2] if len(fields) > 2 and not re.fullmatch(NAME, fields[2]) else ""
            uses = set(fields[3:] if folder else fields[2:])
            if folder.split("/")[0] in ("tests", "bench", "fuzz"):
                continue
            layers[name] = (kind, folder, uses)
    return layers


def table_rows(path):
    """The rows of the fenced block after "Each library and the libraries it uses"."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("Each library and the libraries it uses")
    if start < 0:
        sys.exit("doc/design.md: no library table (\"Each library and the libraries it uses:\")")
    block = text[text.index("```", start) + 3 :]
    block = block[block.index("\n") + 1 : block.index("```")]
    rows = {}
    current = None
    row = re.compile(r"^(?:[a-z]+\s+)?(" + NAME + r")\s+(\S+/\S*)\s*(.*)$")
    for line in block.splitlines():
        match = row.match(line.strip()) if line.strip() else None
        if match:
            name, where, rest = match.groups()
            current = rows.setdefault(name, {"path": where, "uses": set(), "note": ""})
            line = rest
        elif current is None or not line.strip():
            current = None
            continue
        note = re.search(r"\(([^)]*)\)", line)
        if note:
            current["note"] += note.group(1)
        current["uses"] |= set(re.findall(NAME, re.sub(r"\([^)]*\)", "", line)))
    return rows


def main():
    layers = build_layers(sys.argv[1])
    rows = table_rows(sys.argv[2])
    faults = []
    for name, (kind, folder, uses) in sorted(layers.items()):
        expected = f"{name}  {folder}/  -> {', '.join(sorted(uses)) if uses else '(none)'}"
        row = rows.get(name)
        if row is None:
            faults.append(f"no row for the {kind} {name}: {expected}")
            continue
        where = row["path"].rstrip("/")
        if kind == "library" and where != folder or kind == "program" and not row["path"].startswith(folder + "/"):
            faults.append(f"{name} is in {folder}/, the table says {row['path']}")
        if row["uses"] != uses:
            faults.append(
                f"{name} uses {', '.join(sorted(uses)) or 'no layer'}, the table says "
                f"{', '.join(sorted(row['uses'])) or 'none'}"
            )
    for name, row in sorted(rows.items()):
        if row["path"].split("/")[0] in ("tests", "bench", "fuzz"):
            continue
        if name not in layers and "Emscripten only" not in row["note"]:
            faults.append(f"the table's {name} is no layer of the build")
    if faults:
        print("doc/design.md's library table is not the build's:")
        print("\n".join("  " + f for f in faults))
        return 1
    print(f"{len(layers)} layers as the table has them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
