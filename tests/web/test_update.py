# A new release put on the host under an installed copy: the page keeps
# opening the release it holds, at once and without fetching it again; the
# worker fetches in the background only the files that changed and the new
# release is the page's from the next load on, while the page that was open
# keeps its own files. A host caught halfway through an upload (the new list,
# an old file) is not taken until the upload is whole. After the host
# restarts with a new release (stalling at first), the second load is it.
import os
import re
import shutil
import subprocess

from webtest import DIST, Stalling, Web

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The two files each release changes, and how the page shows which one it has.
CHANGED = ["index.html", "page.js"]
# What the worker and the browser ask for at each load to find a new release.
WORKER = ("/sw.js", "/release.json")

CURRENT = """
const done = arguments[arguments.length - 1];
caches.open("veldrak-notes").then((c) => c.match(new URL("veldrak-notes/current", location.href)))
  .then((r) => r ? r.json() : null).then(done, () => done(null));"""

SHOWN = """
const done = arguments[arguments.length - 1];
fetch("page.js").then((r) => r.text()).then((js) => done([
  (document.documentElement.innerHTML.match(/release ([A-Z])/) || [null, "A"])[1],
  (js.match(/release ([A-Z])/) || [null, "A"])[1]]), (e) => done(String(e)));"""

INSTALLING = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then((r) => done(!!(r && (r.installing || r.waiting))));"""


def stamp(folder):
    with open(os.path.join(folder, "sw.js")) as f:
        return re.search(r'const STAMP = "([^"]+)"', f.read()).group(1)


def marked(folder, letter):
    """The folder's two files as release LETTER has them: a marker the page can be asked for."""
    for name in CHANGED:
        with open(os.path.join(DIST, name)) as f:
            text = f.read()
        if name.endswith(".html"):
            text = text.replace("</body>", "<!-- release %s -->\n</body>" % letter)
        else:
            text += "// release %s\n" % letter
        with open(os.path.join(folder, name + ".new"), "w") as f:
            f.write(text)
        os.replace(os.path.join(folder, name + ".new"), os.path.join(folder, name))


def new_worker(folder):
    subprocess.run([os.path.join(ROOT, "scripts", "web-worker"), folder, "1.0"], check=True)


w = Web("update")
# A host of the test's own, whose files it replaces.
folder = os.path.join(w.t, "host")
shutil.copytree(DIST, folder)
w.server.folder = folder
with w:
    w.ref("mainmenu", "mainmenu")

    def current():
        return w.driver.execute_async_script(CURRENT)

    def shown():
        return tuple(w.driver.execute_async_script(SHOWN))

    def requested_since(n):
        return sorted({path for _, path in w.served()[n:]})

    w.open()
    w.wait_shows("mainmenu")
    a = stamp(folder)
    w.wait("the worker to hold release A", lambda: current() == a)

    # Held: the next load asks the host for nothing of the game.
    n = len(w.served())
    w.reload()
    w.wait_shows("mainmenu")
    asked = [p for p in requested_since(n) if p not in WORKER]
    if asked:
        w.fail("a load under the installed copy fetched %s" % asked)
    w.log("a load under the installed copy fetches nothing of the game")

    # Release B on the host: the load finds it, still plays A, and takes B in the background.
    marked(folder, "B")
    new_worker(folder)
    b = stamp(folder)
    n = len(w.served())
    w.reload()
    w.wait_shows("mainmenu")
    if shown() != ("A", "A"):
        w.fail("the load that found release B shows %s, not A's files" % (shown(),))
    w.wait("the worker to take release B", lambda: current() == b)
    fetched = [p for p in requested_since(n) if p not in WORKER]
    if fetched != ["/", "/index.html", "/page.js"]:
        w.fail("taking release B fetched %s, not just its changed files" % fetched)
    if shown() != ("A", "A"):
        w.fail("the page open while B came in now gets %s" % (shown(),))
    w.log("release B taken in the background, fetching only %s; the open page keeps A" % fetched)
    w.reload()
    w.wait_shows("mainmenu")
    if shown() != ("B", "B"):
        w.fail("the load after B was taken shows %s" % (shown(),))
    w.log("the next load is release B")

    # Half an upload of C: the new list and index.html, B's page.js still there.
    with open(os.path.join(folder, "page.js")) as f:
        page_b = f.read()
    marked(folder, "C")
    new_worker(folder)
    c = stamp(folder)
    with open(os.path.join(folder, "page.js"), "w") as f:
        f.write(page_b)
    n = len(w.served())
    w.reload()
    w.wait_shows("mainmenu")
    w.wait("the worker to try release C", lambda: "/page.js" in requested_since(n) and
           not w.driver.execute_async_script(INSTALLING))
    if current() != b:
        w.fail("the worker took half an upload: its release is %s" % current())
    w.reload()
    w.wait_shows("mainmenu")
    if shown() != ("B", "B"):
        w.fail("after half an upload of C the page shows %s" % (shown(),))
    w.log("half an upload is not taken: the page stays on B")

    # The upload finished: C is taken on the following loads.
    marked(folder, "C")
    w.reload()
    w.wait_shows("mainmenu")
    w.wait("the worker to take release C", lambda: current() == c)
    w.reload()
    w.wait_shows("mainmenu")
    if shown() != ("C", "C"):
        w.fail("the whole release C shows %s" % (shown(),))
    w.log("the whole upload of C is taken on the next load")

    # The host restarting with release D: first it stalls (connections taken,
    # never answered), and the load then, from the copy, leaves the worker's
    # and the browser's looks for a new release hanging on it; then it serves
    # D, those old connections still hanging. The next load finds D, and the
    # one after is D (the browser itself asked for no new sw.js in the whole
    # test).
    w.server.stop()
    stall = Stalling(w.server.port)
    try:
        w.reload()
        w.wait_shows("mainmenu")
        w.wait("a look for a new release left hanging", lambda: stall.held)
        stall.close(held=False)
        marked(folder, "D")
        new_worker(folder)
        d = stamp(folder)
        w.server.start()
        w.reload()
        w.wait_shows("mainmenu")
        w.wait("the worker to take D", lambda: current() == d)
        w.reload()
        w.wait_shows("mainmenu")
        if shown() != ("D", "D"):
            w.fail("the second load after the host restarted with release D shows %s (the worker's current release %s, D %s)"
                   % (shown(), current(), stamp(folder)))
    finally:
        stall.close()
    w.log("after the host restarted (stalling, then serving D), the second load is D")
