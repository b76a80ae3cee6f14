# The release folder and its zip: every file a static host needs, the game's
# two files the very bytes of the native build once unpacked,
# and the zip the same files at its root (web-game hosts that take a zip look
# for index.html there).
import gzip
import os
import re
import zipfile

from webtest import DAT, DIST, WAV, Web

NEEDED = ["index.html", "page.js", "sound.js", "audio.js", "veldrak.js.gz", "veldrak.wasm.gz", "veldrak.dat.gz", "veldrak.wav.gz",
          "veldrak.png", "icon-128.png", "icon-256.png", "manifest.webmanifest", "sw.js", "release.json", "LICENSE.txt",
          "ALLEGRO-LICENSE.txt", "NOTICES.txt"]
# What the notices must hold for the libraries emscripten linked in: each
# licence found (by the archive it is in) and the notices that licence asks for.
OWED = {
    "libc.a": ["musl", "Copyright \u00a9 2005-2020 Rich Felker, et al.", "Permission is hereby granted",
               "Copyright (C) 1993 by Sun Microsystems, Inc."],
    "libemmalloc.a": ["emmalloc", "Copyright (c) 2010-2014 Emscripten authors", "The AUTHORS file:"],
    "libstubs.a": ["Copyright (c) 2010-2014 Emscripten authors"],
    "libnoexit.a": ["Copyright (c) 2010-2014 Emscripten authors"],
    "libcompiler_rt.a": ["compiler-rt", "Apache-2.0 WITH LLVM-exception"],
    "libc++-noexcept.a": ["libc++", "Apache-2.0 WITH LLVM-exception"],
    "libc++abi-noexcept.a": ["libc++abi", "Apache-2.0 WITH LLVM-exception"],
}
BUILD = os.environ.get("VELDRAK_WEB_BUILD") or os.path.join(DIST, "..", "..")

with Web("release") as w:
    have = sorted(os.listdir(DIST))
    missing = [f for f in NEEDED if f not in have]
    if missing:
        w.fail("the release folder lacks %s" % missing)
    for name, native_path in (("veldrak.dat", DAT), ("veldrak.wav", WAV)):
        with gzip.open(os.path.join(DIST, name + ".gz")) as packed, open(native_path, "rb") as native:
            if packed.read() != native.read():
                w.fail("the release's %s.gz does not unpack to the native build's %s" % (name, name))
        if name in have:
            w.fail("the release holds %s unpacked as well" % name)
    zips = [f for f in os.listdir(os.path.dirname(DIST)) if f.endswith("-web.zip")]
    if len(zips) != 1:
        w.fail("beside the folder there is not one zip but %s" % zips)
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")) as f:
        version = re.search(r"^project\(Veldrak VERSION ([0-9.]+)", f.read(), re.M).group(1)
    if zips != ["veldrak-%s-web.zip" % version]:
        w.fail("the zip is not named by the release's version %s: %s" % (version, zips))
    with zipfile.ZipFile(os.path.join(os.path.dirname(DIST), zips[0])) as z:
        names = z.namelist()
        if sorted(names) != have:
            w.fail("the zip holds %s, the folder %s" % (names, have))
        for n in names:
            with open(os.path.join(DIST, n), "rb") as f:
                if z.read(n) != f.read():
                    w.fail("the zip's %s differs from the folder's" % n)
    w.log("%s holds the folder's %d files; the game's two files are the native build's" % (zips[0], len(have)))
    # Every system library the link took (its trace) is in the notices, with what it owes.
    with open(os.path.join(DIST, "NOTICES.txt"), encoding="utf-8") as f:
        notices = f.read()
    with open(os.path.join(BUILD, "game", "named.js.log")) as f:
        linked = sorted(set(re.findall(r"/sysroot/lib/[^/]+/([^/()]+\.a)\(", f.read())))
    if "libc.a" not in linked:
        w.fail("the link's trace names no C library: %s" % linked)
    for lib in linked:
        if lib not in OWED:
            w.fail("the program links %s, which nobody has looked into" % lib)
        lacking = [t for t in OWED[lib] + [lib] if t not in notices]
        if lacking:
            w.fail("NOTICES.txt lacks, for %s: %s" % (lib, lacking))
    w.log("NOTICES.txt covers the %d system libraries linked: %s" % (len(linked), ", ".join(linked)))
    # The page itself says whose it is and under which licence.
    w.open()
    footer = w.js("return document.querySelector('footer').textContent")
    if "MIT" not in footer or "The Veldrak developers" not in footer:
        w.fail("the page's licence line reads %r" % footer)
