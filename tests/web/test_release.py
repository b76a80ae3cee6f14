# The release folder and its zip: every file a static host needs, the game's
# two files the very bytes of the native build, and the zip the same files at
# its root (web-game hosts that take a zip look for index.html there).
import filecmp
import os
import zipfile

from webtest import DAT, DIST, WAV, Web

NEEDED = ["index.html", "page.js", "audio.js", "veldrak.js", "veldrak.wasm", "veldrak.dat", "veldrak.wav",
          "veldrak.png", "icon-128.png", "icon-256.png", "manifest.webmanifest", "sw.js", "LICENSE.txt",
          "ALLEGRO-LICENSE.txt"]

with Web("release") as w:
    have = sorted(os.listdir(DIST))
    missing = [f for f in NEEDED if f not in have]
    if missing:
        w.fail("the release folder lacks %s" % missing)
    for mine, native in (("veldrak.dat", DAT), ("veldrak.wav", WAV)):
        if not filecmp.cmp(os.path.join(DIST, mine), native, shallow=False):
            w.fail("the release's %s is not the native build's" % mine)
    zips = [f for f in os.listdir(os.path.dirname(DIST)) if f.endswith("-web.zip")]
    if len(zips) != 1:
        w.fail("beside the folder there is not one zip but %s" % zips)
    with zipfile.ZipFile(os.path.join(os.path.dirname(DIST), zips[0])) as z:
        names = z.namelist()
        if sorted(names) != have:
            w.fail("the zip holds %s, the folder %s" % (names, have))
        for n in names:
            with open(os.path.join(DIST, n), "rb") as f:
                if z.read(n) != f.read():
                    w.fail("the zip's %s differs from the folder's" % n)
    w.log("%s holds the folder's %d files; the game's two files are the native build's" % (zips[0], len(have)))
    # The page itself says whose it is and under which licence.
    w.open()
    footer = w.js("return document.querySelector('footer').textContent")
    if "MIT" not in footer or "The Veldrak developers" not in footer:
        w.fail("the page's licence line reads %r" % footer)
