#!/usr/bin/env python3
"""Finds the licence of every runtime object the linker put into veldrak.exe
and checks that NOTICES.txt beside it names each one.

    notices.py MAP NOTICES README

MAP is the linker's map of veldrak.exe. An object of the mingw-w64 runtime
is traced to its source file by the name its debug information carries, and
that file's licence is the one of the last stanza of Debian's copyright file
for mingw-w64 whose pattern matches it (an object without a name, such as an
import stub, takes the stanza for every file). GCC's own objects (libgcc,
libstdc++, crtbegin and crtend) are under GCC's runtime exception, and the
library's under its gift-ware licence, in README.txt.
"""
import collections
import os
import re
import subprocess
import sys

MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
MINGW_LIB = "/usr/x86_64-w64-mingw32/lib/"
GCC_LIB = "/usr/lib/gcc/x86_64-w64-mingw32/"
GCC_LICENCE = "GPL-3+ with the GCC Runtime Library Exception 3.1"
OURS = ("libveldrak_core.a", "libveldrak_load.a", "libveldrak_folders.a", "objects.a")


def stanzas(path):
    """(regex, licence) for each Files stanza, in the file's order."""
    out = []
    for block in open(path, encoding="utf-8").read().split("\n\n"):
        files = re.search(r"^Files:((?:.*\n?)(?:[ \t].*\n?)*)", block, re.M)
        licence = re.search(r"^License: *(.+)$", block, re.M)
        if not files or not licence:
            continue
        for pattern in files.group(1).split():
            regex = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern)
            out.append((re.compile(regex + r"\Z"), licence.group(1).strip()))
    return out


def linked_objects(map_path):
    """(archive or None, object) for every input of the link."""
    text = open(map_path, encoding="utf-8", errors="replace").read()
    members = text.split("Archive member included", 1)[1]
    members = re.split(r"^(?:Discarded input sections|Memory Configuration)", members, 1, re.M)[0]
    found = set(re.findall(r"^(\S+\.a)\((\S+)\)", members, re.M))
    found |= {(None, o) for o in re.findall(r"^LOAD (\S+\.o)$", text, re.M)}
    return found


def source_of(archive, member):
    data = subprocess.run(["x86_64-w64-mingw32-ar", "p", archive, member] if archive else
                          ["cat", member], check=True, capture_output=True).stdout
    names = re.findall(rb"\./(mingw-w64-crt/[\w./+-]+\.(?:c|S|s))\0", data)
    return names[0].decode() if names else None


def main():
    map_path, notices_path, readme_path = sys.argv[1:4]
    rules = stanzas(MINGW_COPYRIGHT)
    licences = collections.defaultdict(list)
    unknown = []
    every_file = [lic for regex, lic in rules if regex.pattern == r".*\Z"][0]
    for archive, member in sorted(linked_objects(map_path), key=str):
        where = os.path.normpath(archive or member)
        name = os.path.basename(where)
        if name in OURS or not where.startswith("/"):
            continue
        if name == "liballeg.a":
            licences["Allegro-gift-ware"].append(member)
        elif where.startswith(GCC_LIB):
            licences[GCC_LICENCE].append(name if archive is None else member)
        elif where.startswith(MINGW_LIB):
            source = source_of(archive, member)
            if source:
                licences[[lic for regex, lic in rules if regex.match(source)][-1]].append(source)
            else:
                licences[every_file].append(f"{name}({member})")
        else:
            unknown.append(f"{where} {member}")
    notices = open(notices_path, encoding="utf-8").read()
    readme = open(readme_path, encoding="utf-8").read()
    missing = []
    for licence, objects in sorted(licences.items()):
        print(f"notices: {licence}: {len(objects)} objects, such as {', '.join(sorted(set(objects))[:3])}")
        shown = "Allegro is gift-ware" in readme if licence == "Allegro-gift-ware" else \
            f"({licence})" in notices
        if not shown:
            missing.append(licence)
    for u in unknown:
        print(f"notices: FAIL: an object of unknown origin: {u}")
    for m in missing:
        print(f"notices: FAIL: no notice for {m}")
    return 1 if unknown or missing else 0


if __name__ == "__main__":
    sys.exit(main())
