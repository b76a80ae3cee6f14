#!/usr/bin/env python3
"""The notices the web release owes for what emscripten linked into it.

  notices.py TRACE EMSCRIPTEN_ROOT AUTHORS.gz > NOTICES.txt

TRACE is the link's `-Wl,--trace` output: every archive member that went into
veldrak.wasm. For each of emscripten's system libraries among them it writes
the licence and what that licence asks of a program built with it; for the C
library (musl) its copyright file and every notice of its own that a linked
source file carries (the math functions' Sun notice asks to be kept). The
licences are those Debian's copyright file for emscripten gives.
"""
import gzip
import os
import re
import sys

MIT = """Permission is hereby granted, free of charge, to any person obtaining a
copy of this software and associated documentation files (the "Software"),
to deal in the Software without restriction, including without limitation
the rights to use, copy, modify, merge, publish, distribute, sublicense,
and/or sell copies of the Software, and to permit persons to whom the
Software is furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS
IN THE SOFTWARE."""

LLVM = "Apache-2.0 WITH LLVM-exception (nothing asked; see the end)"
LLVM_NOTE = """Apache-2.0 WITH LLVM-exception: the exception lets portions of these
libraries compiled into a program be redistributed in object form without
Sections 4(a), 4(b) and 4(d) of the licence (a copy of it, notices of changes,
the NOTICE file), so a program built with them owes no notice. They are named
above for the record."""

# archive: (what, licence line, its notice or None)
LIBRARIES = {
    "libc.a": ("musl, the C library (emscripten's copy, with its system call layer)", "MIT", "musl"),
    "libemmalloc.a": ("emmalloc, emscripten's memory allocator", "MIT (emscripten's own)", "emscripten"),
    "libdlmalloc.a": ("dlmalloc, Doug Lea's memory allocator", "CC0-1.0 (public domain): nothing asked", None),
    "libstubs.a": ("emscripten's system call stubs", "MIT (emscripten's own)", "emscripten"),
    "libnoexit.a": ("emscripten's exit handling", "MIT (emscripten's own)", "emscripten"),
    "libcompiler_rt.a": ("compiler-rt, the compiler's runtime (long double arithmetic; emscripten's "
                         "stack functions)", LLVM, "emscripten"),
    "libc++-noexcept.a": ("libc++, the C++ library", LLVM, None),
    "libc++abi-noexcept.a": ("libc++abi, the C++ runtime", LLVM, None),
}

MEMBER = re.compile(r"/([^/()]+\.a)\(([^()]+)\)\s*$")


def linked(trace):
    out = {}
    with open(trace) as f:
        for line in f:
            m = MEMBER.search(line.strip())
            if m and "/sysroot/" in line:
                out.setdefault(m.group(1), set()).add(m.group(2))
    return out


def own_notices(root, members):
    """Each linked C library source's first comment, where it holds a
    copyright of its own (not musl's as a whole)."""
    sources = {}
    for base in ("system/lib/libc/musl/src", "system/lib/libc"):
        for d, _, files in os.walk(os.path.join(root, base)):
            for name in files:
                if name.endswith(".c"):
                    sources.setdefault(name[:-2], []).append(os.path.join(d, name))
    found = {}
    for member in sorted(members):
        for path in sorted(set(sources.get(member[:-2], []))):
            with open(path, errors="replace") as f:
                text = f.read(4096)
            m = re.match(r"\s*(?:/\*[^\n]*\*/\s*)?/\*(.*?)\*/", text, re.S)
            if not m or "Copyright" not in m.group(1):
                continue
            lines = [re.sub(r"^\s*\*? ?", "", line).rstrip() for line in m.group(1).splitlines()]
            notice = "\n".join(line for line in lines if not re.match(r"^=+$", line)).strip()
            found.setdefault(notice, []).append(os.path.relpath(path, os.path.join(root, "system/lib/libc")))
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    trace, root, authors = sys.argv[1:]
    libs = linked(trace)
    unknown = sorted(set(libs) - set(LIBRARIES))
    if unknown:
        sys.exit("notices: the program links %s, whose licence is not known here" % ", ".join(unknown))
    out = ["Notices for the web release of Veldrak",
           "",
           "veldrak.wasm and veldrak.js are built with emscripten %s; besides the game"
           % open(os.path.join(root, "emscripten-version.txt")).read().strip().strip('"'),
           "(MIT, LICENSE.txt) and the Allegro library (ALLEGRO-LICENSE.txt) they hold",
           "these parts of emscripten's system libraries, each under the licence named.",
           ""]
    for lib in sorted(libs):
        what, licence, _ = LIBRARIES[lib]
        out.append("- %s [%s, %d objects]: %s" % (what, lib, len(libs[lib]), licence))
    out.append("- emscripten's JavaScript runtime, in veldrak.js: MIT (emscripten's own)")
    out.append("")
    emscripten = gzip.open(authors, "rt", errors="replace").read().strip()
    out += ["=" * 72, "emscripten: MIT (offered also under the University of Illinois/NCSA",
            "Open Source License; taken here under MIT)", "=" * 72, "",
            "Copyright (c) 2010-2014 Emscripten authors, see AUTHORS file.", "", MIT, "",
            "The AUTHORS file:", "", emscripten, ""]
    if "libc.a" in libs:
        musl = open(os.path.join(root, "system/lib/libc/musl/COPYRIGHT"), errors="replace").read().strip()
        out += ["=" * 72, "musl: MIT", "=" * 72, "", musl, ""]
        notices = own_notices(root, libs["libc.a"])
        if notices:
            out += ["-" * 72, "The notices of the linked C library sources that carry their own:", "-" * 72, ""]
            for notice, paths in notices.items():
                out += ["%s:" % ", ".join(paths), "", notice, ""]
    if any(LIBRARIES[lib][1] == LLVM for lib in libs):
        out += ["=" * 72, "compiler-rt, libc++, libc++abi", "=" * 72, "", LLVM_NOTE, ""]
    print("\n".join(out))


if __name__ == "__main__":
    main()
