# The page's own faults: a browser without WebAssembly or without
# DecompressionStream, a damaged wasm, page.js missing or cut short, a script's error before the main menu, the program's script cut
# inside its gzip, each give a clear message on the page instead of a blank or
# hung one; storage refused (a private window)
# costs only the offline copy: a notice says so, it can be dismissed, and the
# game plays.
import os
import shutil
import tempfile
import time

from webtest import Web, release_copy

# (what, a script run before the page's, a file cut short, the message's start)
FAULTS = [
    ("no WebAssembly", "delete window.WebAssembly;", None,
     "This browser cannot run Veldrak: it has no WebAssembly"),
    ("no DecompressionStream", "delete window.DecompressionStream;", None,
     "This browser cannot run Veldrak: it cannot unpack the game's files"),
    ("a damaged wasm", None, ("veldrak.wasm.gz", "damaged inside"), "veldrak.wasm is damaged ("),
    ("a wasm that does not unpack", None, ("veldrak.wasm.gz", "cut short"),
     "veldrak.wasm is damaged: veldrak.wasm.gz does not unpack."),
    # The page's watch in index.html tells these: page.js cannot.
    ("page.js missing", None, ("page.js", "missing"), "Veldrak could not start: page.js did not load. Please reload"),
    ("page.js cut short", None, ("page.js", "cut short"), "Veldrak could not start: page.js is damaged ("),
    ("a script error before the main menu",
     "HTMLCanvasElement.prototype.getContext = function () { throw new TypeError('no canvas here'); };", None,
     "Veldrak could not start: "),
    ("the program's script cut inside its gzip", None, ("veldrak.js.gz", "damaged inside"),
     "Veldrak could not start: veldrak.js is damaged ("),
]

# Storage refused, as browsers refuse it: the worker's door itself barred, or
# the registration turned down.
REFUSED = [
    ("no worker allowed", """
Object.defineProperty(Navigator.prototype, 'serviceWorker', { configurable: true,
  get() { throw new DOMException('The user denied permission to use Service Worker.', 'SecurityError'); } });"""),
    ("registration refused", """
ServiceWorkerContainer.prototype.register = function () {
  return Promise.reject(new DOMException('Storage is not available here.', 'SecurityError')); };"""),
]

failures = 0
for what, script, cut, words in FAULTS:
    scratch = tempfile.mkdtemp(prefix="veldrak-web-page-faults.")
    folder = None
    if cut:
        # Cut short inside its compression (it unpacks, and the program is
        # damaged) or the packed file itself.
        folder = release_copy(os.path.join(scratch, "veldrak-web"), *cut)
    try:
        with Web("page-faults", folder=folder) as w:
            if script:
                w.before_scripts(script)
            w.open()
            shown = w.wait("the page's message (%s)" % what, w.note)
            if not shown.startswith(words):
                w.fail("%s: the page says %r" % (what, shown))
            time.sleep(0.3)
            if w.rests() or w.js("return !document.getElementById('loading').hidden"):
                w.fail("%s: the game or the loading view goes on behind the message" % what)
            if w.note() != shown:
                w.fail("%s: the message %r gave way to %r" % (what, shown, w.note()))
            w.log("%s: %r" % (what, shown))
    except SystemExit:
        failures += 1
    shutil.rmtree(scratch, ignore_errors=True)

for what, script in REFUSED:
    try:
        with Web("page-faults") as w:
            w.ref("mainmenu", "mainmenu")
            w.ref("prologue", "prologue")
            w.before_scripts(script)
            w.open()
            w.wait_shows("mainmenu")
            text = w.wait("the notice of storage refused (%s)" % what, lambda: w.js(
                "const n = document.querySelector('#notices [role=status]'); return n && n.textContent"))
            if "offline" not in text:
                w.fail("%s: the notice reads %r" % (what, text))
            w.js("document.querySelector('#notices [role=status] button').click()")
            w.wait("the notice dismissed", lambda: w.js("return !document.querySelector('#notices [role=status]')"))
            w.click(400, 128)
            w.wait_shows("prologue")
            w.log("%s: %r, dismissed, and the game plays" % (what, text))
    except SystemExit:
        failures += 1

# The sound's worklet cut short: the game plays on in silence under a notice
# that names it, not one that blames the browser.
scratch = tempfile.mkdtemp(prefix="veldrak-web-page-faults.")
try:
    with Web("page-faults-worklet", folder=release_copy(os.path.join(scratch, "veldrak-web"), "audio.js", "cut short")) as w:
        w.ref("mainmenu", "mainmenu")
        w.ref("prologue", "prologue")
        w.open()
        w.wait_shows("mainmenu")
        w.click(10, 10)
        text = w.wait("the notice of the damaged worklet", lambda: w.js(
            "return [...document.querySelectorAll('#notices [role=status] span')].map((n) => n.textContent)"
            ".find((t) => t.includes('worklet'))"))
        if not text.startswith("The sound's worklet (audio.js) is damaged"):
            w.fail("the worklet cut short: the notice reads %r" % text)
        w.click(400, 128)
        w.wait_shows("prologue")
        w.log("the worklet cut short: %r, and the game plays" % text)
except SystemExit:
    failures += 1
shutil.rmtree(scratch, ignore_errors=True)
raise SystemExit(1 if failures else 0)
