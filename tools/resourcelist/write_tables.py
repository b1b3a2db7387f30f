#!/usr/bin/env python3
"""Writes the C++ name list and the data declarations of the embedded resources.

Run once after changing the name list; the two files are committed:
  src/resources/EmbeddedResourceNames.cpp  the list of all names, in order
  src/resources/EmbeddedResourceData.h     one (data, size) pair per name
"""

from pathlib import Path

import resource_names

ROOT = Path(__file__).resolve().parents[2]
HEADER_NOTE = "// Written by tools/resourcelist/write_tables.py from the resource name list; do not edit.\n"


def main():
    names = resource_names.all_names()

    cpp = [HEADER_NOTE, '#include "resources/EmbeddedResources.h"\n',
           "const char* const resourceNames[] =", "{"]
    cpp += [f'    "{n}",' for n in names]
    cpp += ["};", "", f"const int resourceNamesCount = {len(names)};", ""]
    (ROOT / "src/resources/EmbeddedResourceNames.cpp").write_text("\n".join(cpp))

    h = ["#pragma once", "", HEADER_NOTE.rstrip("\n"), "",
         "/** The bytes of each embedded resource and their count, under the resource's name.",
         "    The factory presets are linked into every program; the pictures and typefaces only",
         "    into programs that link the user interface library. */",
         "namespace embeddedResourceData", "{"]
    for n in names:
        h.append(f"    extern const char {n}[];")
        h.append(f"    extern const int {n}Size;")
    h += ["}", ""]
    (ROOT / "src/resources/EmbeddedResourceData.h").write_text("\n".join(h))


if __name__ == "__main__":
    main()
