# The page before the game: its name and a progress bar are in the page's
# own markup, painted while the program is still on its way (the wasm and
# veldrak.js.gz held back by the server), and the bar has moved with the files
# that did arrive; let through, the game starts and the loading view goes.
# The view's words, and words of what to do once nothing has come for 15 s
# (the program held back, or page.js itself). A datafile the host sends
# gzip-encoded is unpacked once. A download that
# fails is named on the page with a word to reload, and nothing of the game
# runs behind it.
import time

from selenium.common.exceptions import TimeoutException

from webengine import UNENDED
from webtest import ENGINE, Web

VIEW = """
const l = document.getElementById('loading'), b = document.getElementById('bar');
const paints = performance.getEntriesByType('paint').map((p) => p.name);
return { shown: !l.hidden && l.getBoundingClientRect().height > 0,
         name: l.querySelector('h1').textContent, words: document.getElementById('loading-text').textContent,
         label: b.getAttribute('aria-label'), bar: b ? Number(b.getAttribute('aria-valuenow')) : -1,
         painted: paints.includes('first-contentful-paint'), program: typeof window.Module === 'object' &&
         !!window.Module.calledRun, canvas: !document.getElementById('screen').hidden };"""

LOADING = "Loading\u2026"
STALL_S = 15
STALLED = ("Nothing more has come from the site for %d seconds. Please check the connection, then reload the page."
           % STALL_S)

with Web("loading", controlled=True) as w:
    w.ref("mainmenu", "mainmenu")
    markup = open(w.folder + "/index.html").read()
    if not markup.index('id="bar"') < markup.index("<script src"):
        w.fail("the progress bar is not in the page's markup ahead of its scripts")
    for held in ("veldrak.wasm.gz", "veldrak.js.gz"):
        w.server.hold(held)
    w.open()
    # Both game files arrive; the program does not.
    view = w.wait("the game files counted on the bar", lambda: (lambda v: v if v["bar"] > 0 else None)(w.js(VIEW)))
    if not (view["shown"] and view["painted"] and view["name"] == "Veldrak") or view["program"] or view["canvas"]:
        w.fail("with the program held back the page shows %s" % view)
    if view["bar"] >= 50:
        w.fail("the bar stands at %d %% with the program's two files still to come" % view["bar"])
    if (view["words"], view["label"]) != (LOADING, "Loading the game"):
        w.fail("the loading view reads %r, its bar %r" % (view["words"], view["label"]))
    w.log("the program held back: the name and the bar painted, the bar at %d %%" % view["bar"])
    # Held on: the view tells what to do once nothing has come for a while.
    w.wait("the words for a download that no longer moves",
           lambda: w.js(VIEW)["words"] == STALLED, limit=2 * STALL_S + 10)
    w.log("nothing more for %d s: %r" % (STALL_S, STALLED))
    w.server.release("veldrak.js.gz")
    w.server.release("veldrak.wasm.gz")
    w.wait_shows("mainmenu")
    view = w.js(VIEW)
    if view["shown"] or view["bar"] != 100:
        w.fail("with the game on, the loading view is %s" % view)
    w.log("let through: the main menu, the bar at 100 %, the loading view gone")

# page.js never sent: no script of the page runs, and the page's own markup
# still tells the player. The load never ends, so the driver's wait for it is
# cut short (the browser may stop the load then: page.js still never runs).
# An engine whose driver runs no script in a page still loading cannot look.
if not UNENDED[ENGINE]:
    print("web[%s loading-stalled]: skipped: %s's driver runs no script in a page still loading" % (ENGINE, ENGINE))
else:
    with Web("loading-stalled", controlled=True) as w:
        w.server.hold("page.js")
        # Short of the 15 s, long enough for the markup before page.js on a busy machine.
        w.driver.set_page_load_timeout(10)
        try:
            w.open()
        except TimeoutException:
            pass
        if "page.js" not in w.server.asked:
            w.fail("the page never asked for page.js")
        w.wait("the words for page.js held back", lambda: w.js(VIEW)["words"] == STALLED, limit=2 * STALL_S + 10)
        if w.js(VIEW)["bar"] != 0 or w.js("return !!window.veldrak"):
            w.fail("with page.js held back the bar moved or page.js ran")
        w.log("page.js held back: %r" % STALLED)

# A host that sends veldrak.dat.gz as gzip-encoded: the browser unpacks it
# on the way, and the page takes it as it comes.
with Web("loading-encoded", controlled=True) as w:
    w.ref("mainmenu", "mainmenu")
    w.server.spoil("veldrak.dat.gz", "encoded")
    w.open()
    w.wait_shows("mainmenu")
    w.log("veldrak.dat.gz sent gzip-encoded: unpacked once, the main menu")

# (the file, what the server does, words the page must say)
FAILURES = [
    ("veldrak.wasm.gz", 500, "Could not download veldrak.wasm.gz (500"),
    ("veldrak.js.gz", 404, "Could not download veldrak.js.gz (404"),
    ("veldrak.wav.gz", "broken", "Could not download veldrak.wav.gz (the connection broke off)"),
    ("veldrak.dat.gz", 503, "Could not download veldrak.dat.gz (503"),
]
failures = 0
for path, how, words in FAILURES:
    try:
        with Web("loading-failed", controlled=True) as w:
            w.server.spoil(path, how)
            w.open()
            shown = w.wait("the page's message for %s" % path, w.note)
            if not shown.startswith(words) or "reload" not in shown:
                w.fail("%s answered %s: the page says %r" % (path, how, shown))
            r0 = w.rests()
            time.sleep(0.3)
            if w.rests() != r0 or w.js("return !document.getElementById('loading').hidden"):
                w.fail("%s answered %s: the game or the loading view goes on behind the message" % (path, how))
            w.log("%s answered %s: %r" % (path, how, shown))
    except SystemExit:
        failures += 1
raise SystemExit(1 if failures else 0)
