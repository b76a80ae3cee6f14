# Installable and offline: the page has a web app manifest with the game's
# name and icons and a service worker; once the page has loaded and the
# worker has kept its copy, the server is stopped and the page reloaded, and
# the game still starts: the main menu as the native picture, and Start. The
# licence texts stay out of the copy, and come from the host while it is there.
import json
import os
import shutil
import urllib.request

from webtest import DIST, Web

with Web("offline") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.open()
    w.wait_shows("mainmenu")
    with urllib.request.urlopen(w.url("manifest.webmanifest")) as r:
        manifest = json.load(r)
    icons = {i["sizes"]: i["src"] for i in manifest.get("icons", [])}
    if manifest.get("name") != "Veldrak" or manifest.get("display") != "standalone" or "256x256" not in icons:
        w.fail("the manifest lacks the name, the standalone display or a large icon: %s" % manifest)
    for src in list(icons.values()) + ["veldrak.png"]:
        with urllib.request.urlopen(w.url(src)) as r:
            if r.read(8) != b"\x89PNG\r\n\x1a\n":
                w.fail("the icon %s is not a PNG" % src)
    w.log("the manifest names the game and its icons (%s)" % ", ".join(sorted(icons)))

    # Every file of the release in the worker's copy.
    def kept():
        return w.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready.then(() => caches.keys()).then((names) =>
              Promise.all(names.map((n) => caches.open(n).then((c) => c.keys())))
            ).then((lists) => done(lists.flat().map((r) => new URL(r.url).pathname)), () => done([]));""")
    needed = ["/", "/index.html", "/page.js", "/audio.js", "/veldrak.js.gz", "/veldrak.wasm.gz", "/veldrak.dat.gz",
              "/veldrak.wav.gz", "/manifest.webmanifest", "/veldrak.png"]
    have = w.wait("the service worker's copy of every file", lambda: (lambda k: k if all(n in k for n in needed) else None)(kept()))
    w.log("the service worker keeps %d files" % len(set(have)))
    # The licence texts are the host's, not the copy's: a page the worker
    # answers still gets them from the host.
    kept_texts = [n for n in have if n.endswith(".txt")]
    if kept_texts:
        w.fail("the worker's copy holds the licence texts %s" % kept_texts)
    w.driver.refresh()
    w.wait_shows("mainmenu")
    shown = w.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const through = !!navigator.serviceWorker.controller;
        fetch("LICENSE.txt").then((r) => r.text()).then((t) => done([through, t]), (e) => done([through, String(e)]));""")
    if not shown[0] or "The Veldrak developers" not in shown[1]:
        w.fail("LICENSE.txt through the worker (the page under it: %s): %r" % (shown[0], shown[1][:200]))
    w.log("the licence texts are not in the copy, and come from the host through the worker")

    w.server.stop()
    w.log("the server is stopped")
    w.driver.refresh()
    w.wait_shows("mainmenu")
    w.click(400, 128)
    w.wait_shows("prologue")
    w.log("reloaded with no server: the main menu, and Start opens the prologue")

# One failed open of the worker's stores costs that one answer only: a worker
# whose next open of its stores is made to fail (by a few lines put ahead of
# sw.js, armed by the page: the worker as just started, its open to come
# failing) fails that answer, and with the host gone the
# answer after it still comes from the copy.
FAULTY = r"""
const realOpen = CacheStorage.prototype.open;
let armed = false;
CacheStorage.prototype.open = function (name) {
  if (!armed) return realOpen.call(this, name);
  armed = false;
  return Promise.reject(new Error("the test's failed open"));
};
self.addEventListener("fetch", (event) => {
  if (!event.request.url.endsWith("/arm-fault")) return;
  // As in a worker just started, whose first answer opens the stores.
  opened = null;
  armed = true;
  event.stopImmediatePropagation();
  event.respondWith(new Response("armed"));
});
"""

ANSWERS = """
const done = arguments[arguments.length - 1];
const get = (path) => fetch(path, { cache: "no-store" }).then((r) => r.ok ? "ok" : "status " + r.status, (e) => "failed");
(async () => {
  const armed = await fetch("arm-fault").then((r) => r.text(), () => "failed");
  done([armed, await get("veldrak.png"), await get("veldrak.png"), await get("page.js")]);
})();"""

w = Web("offline-stores")
folder = os.path.join(w.t, "host")
shutil.copytree(DIST, folder)
with open(os.path.join(folder, "sw.js")) as f:
    worker = f.read()
with open(os.path.join(folder, "sw.js"), "w") as f:
    f.write(FAULTY + worker)
w.server.folder = folder
with w:
    w.ref("mainmenu", "mainmenu")
    w.open()
    w.wait_shows("mainmenu")
    w.wait_worker_holds()
    w.reload()
    w.wait_shows("mainmenu")
    w.wait("the page under the worker", lambda: w.js("return !!navigator.serviceWorker.controller"))
    w.server.stop()
    answers = w.driver.execute_async_script(ANSWERS)
    if answers[:2] != ["armed", "failed"]:
        w.fail("the failed open was not made: the answers were %s" % answers)
    if answers[2:] != ["ok", "ok"]:
        w.fail("after one failed open of its stores the worker answers %s" % answers[2:])
    w.log("one failed open of the stores fails one answer; the next ones come from the copy")
