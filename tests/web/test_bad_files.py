# A game file that is missing or damaged, or sound that cannot start (its
# scripts missing, or never sent by a server that hangs), gives
# the page the game's own message, the text the library's message box shows
# natively, in place of the game (a packed file that does not unpack, the
# page's own): never a blank or a hung page. The folder a
# missing file was looked for in is the page's own, where it puts what it
# fetched.
import os
import shutil
import tempfile
import time

from webtest import Web, release_copy

# (what, file to leave out or damage, how, the message, exact or its start)
CASES = [
    ("veldrak.dat missing", "veldrak.dat.gz", "missing", "Cannot read veldrak.dat: No such file or directory. The game looked for it in /.", True),
    ("veldrak.dat damaged", "veldrak.dat.gz", "damaged inside", "veldrak.dat is damaged: ", False),
    ("veldrak.dat.gz cut short", "veldrak.dat.gz", "cut short", "veldrak.dat is damaged: veldrak.dat.gz does not unpack.", False),
    ("veldrak.wav missing", "veldrak.wav.gz", "missing", "Cannot read veldrak.wav: No such file or directory. The game looked for it in /.", True),
    ("veldrak.wav damaged", "veldrak.wav.gz", "damaged inside", "veldrak.wav is damaged: ", False),
    ("veldrak.wav.gz cut short", "veldrak.wav.gz", "cut short", "veldrak.wav is damaged: veldrak.wav.gz does not unpack.", False),
    ("the sound's worklet missing", "audio.js", "missing", "Error initializing sound system", True),
    ("the sound's script missing", "sound.js", "missing", "Error initializing sound system", True),
    ("the sound's script cut short", "sound.js", "cut short", "Error initializing sound system", True),
    ("the sound's worklet never answered", "audio.js", "stalled", "Error initializing sound system", True),
]


failures = 0
for what, name, how, text, exact in CASES:
    scratch = tempfile.mkdtemp(prefix="veldrak-web-bad-files.")
    root = release_copy(os.path.join(scratch, "veldrak-web"), name, how)
    try:
        with Web("bad-files", folder=root, controlled=how == "stalled") as w:
            if how == "stalled":
                w.server.hold(name)  # never let through: a server that takes the request and hangs
            w.open()
            shown = w.wait("the page's message (%s)" % what, w.note)
            ok = shown == text if exact else shown.startswith(text)
            if not ok:
                w.fail("%s: the page says %r, expected %s %r" % (what, shown, "exactly" if exact else "a start of", text))
            if w.js("return document.getElementById('again').hidden") is not True:
                w.fail("%s: the message offers a new game, as if the game had ended" % what)
            # The page still answers, and no game runs behind the message.
            r0 = w.rests()
            time.sleep(0.3)
            if w.rests() != r0:
                w.fail("%s: the game runs behind the message" % what)
            w.log("%s: %r" % (what, shown))
    except SystemExit:
        failures += 1
    shutil.rmtree(scratch, ignore_errors=True)
raise SystemExit(1 if failures else 0)
