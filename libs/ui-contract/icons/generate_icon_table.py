#!/usr/bin/env python3
"""Writes the C++ icon table from icon_sources.tsv, the icons drawn here and the fetched packages.

Usage: generate_icon_table.py <icons folder> <package cache> <output .cpp>
"""
import os
import sys

STYLES = ["lucide", "phosphor", "carbon", "tabler"]


def package_folders(icons, cache):
    folders = {}
    with open(os.path.join(icons, "packages.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, version = line.split()
            folders[name] = os.path.join(cache, name.replace("/", "_") + "-" + version, "package")
    return folders


def read_art(path):
    if not os.path.isfile(path):
        sys.exit(f"icon table: {path} is missing; run scripts/fetch-icon-packages (or scripts/setup)")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if ")svg\"" in text:
        sys.exit(f"icon table: {path} cannot be embedded as it is")
    return text


def main():
    icons, cache, out = sys.argv[1:4]
    folders = package_folders(icons, cache)
    for name, folder in folders.items():
        if not os.path.isfile(os.path.join(folder, "..", ".complete")):
            sys.exit(f"icon table: the icon package {name} is not in {cache}; "
                     "run scripts/fetch-icon-packages (or scripts/setup)")
    where = {
        "lucide": lambda f: os.path.join(folders["lucide-static"], "icons", f + ".svg"),
        "phosphor": lambda f: os.path.join(folders["@phosphor-icons/core"], "assets", f + ".svg"),
        "carbon": lambda f: os.path.join(folders["@carbon/icons"], "svg", "32", f + ".svg"),
        "tabler": lambda f: os.path.join(folders["@tabler/icons"], "icons", "outline", f + ".svg"),
    }
    rows = []
    with open(os.path.join(icons, "icon_sources.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            name, directional, phosphor, lucide, carbon, tabler = line.rstrip("\n").split("\t")
            sources = {"lucide": lucide, "phosphor": phosphor, "carbon": carbon, "tabler": tabler}
            art = {}
            for style, source in sources.items():
                if source == "-":
                    continue
                if style == "phosphor" and source == "own":
                    art[style] = read_art(os.path.join(icons, "own", name + ".svg"))
                else:
                    art[style] = read_art(where[style](source))
            rows.append((name, directional == "1", art))
    names = [r[0] for r in rows]
    if names != sorted(names, key=lambda n: n.encode()) or len(set(names)) != len(names):
        sys.exit("icon table: icon_sources.tsv must list unique names in byte order")

    lines = ['// Generated from icon_sources.tsv by generate_icon_table.py; do not edit.',
             '#include "primitives/icon_rows.hpp"', '',
             'namespace tessaphon::ui_contract {', '',
             f'const std::array<IconRow, {len(rows)}> kIconRows = {{{{']
    for name, directional, art in rows:
        parts = []
        for style in STYLES:
            if style in art:
                parts.append('R"svg(' + art[style] + ')svg"')
            else:
                parts.append('{}')
        stroked = "stroke-width" in art["phosphor"]
        art_list = ", ".join(parts)
        lines.append(f'    {{"{name}", {{{{{art_list}}}}}, {str(stroked).lower()}, '
                     f'{str(directional).lower()}}},')
    lines += ['}};', '', '}  // namespace tessaphon::ui_contract', '']
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
