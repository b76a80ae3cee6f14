# The release on static hosts as players find them: one that sends the .gz
# files labelled as gzip-encoded (the browser unpacks them on the way), ones that
# send every file under one content type, and one that serves the folder's
# address without its final slash and without a redirect. Each plays; where
# offline play can work the worker keeps its copy and the page opens from it
# with the host gone, and where it cannot the page's notice says why. The
# loading bar's fill follows its value and ends at 100 %, never past it, on
# every host. A file damaged inside its gzip and sent encoded is not let into
# the copy.
import http.server
import os
import shutil
import tempfile
import threading

from webtest import DIST, Web, preloaded, release_copy

# Every change of the bar as the page makes it: its value and its fill.
BAR = r"""
window.__bar = [];
new MutationObserver((changes) => {
  const b = document.getElementById('bar'), f = document.getElementById('bar-fill');
  if (changes.some((c) => c.target === b || c.target === f)) {
    window.__bar.push([Number(b.getAttribute('aria-valuenow')), f.style.width]);
  }
}).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow', 'style'] });
"""

CURRENT = """
const done = arguments[arguments.length - 1];
caches.open("veldrak-notes").then((c) => c.match(new URL("veldrak-notes/current", location.href)))
  .then((r) => r ? r.json() : null).then(done, () => done(null));"""

NOTICE = "const n = document.querySelector('#notices [role=status] span'); return n && n.textContent"

TYPES = {".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json", ".png": "image/png",
         ".html": "text/html", ".webmanifest": "application/manifest+json", ".dat": "application/octet-stream",
         ".wav": "audio/wav", ".txt": "text/plain"}


class Host:
    """A static host over FOLDER at PREFIX: ENCODED labels each .gz file
    Content-Encoding: gzip under its inner file's type; TYPE, if given, is the
    one content type of every file but index.html (and sw.js unless
    TYPE_SW); SLASHLESS answers the folder's address without its slash with
    index.html, as hosts that do not redirect do. The page it sends for a
    navigation carries PRELOAD's scripts, as ControlledServer's does."""

    def __init__(self, folder, log, prefix="", encoded=False, type=None, type_sw=True, slashless=False):
        outer = self
        self.asked = []
        self.preload = []  # Web.before_scripts where the engine runs none itself

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, fmt, *args):
                log.write("%s\n" % (fmt % args))
                log.flush()

            def do_GET(self):
                path = self.path.split("?")[0]
                outer.asked.append(path)
                if not path.startswith(prefix + "/") and not (slashless and path == prefix):
                    self.send_error(404)
                    return
                name = path[len(prefix) + 1:] or "index.html"
                file = os.path.join(folder, name)
                if "/" in name or not os.path.isfile(file):
                    self.send_error(404)
                    return
                with open(file, "rb") as f:
                    data = f.read()
                if name == "index.html" and self.headers.get("Sec-Fetch-Mode") == "navigate":
                    data = preloaded(data, outer.preload)
                base, ext = os.path.splitext(name)
                inner = os.path.splitext(base)[1] if ext == ".gz" else ext
                kind = TYPES.get(inner, "application/octet-stream") if ext == ".gz" else TYPES.get(ext)
                if type and name != "index.html" and (type_sw or name != "sw.js"):
                    kind = type
                self.send_response(200)
                self.send_header("Content-Type", kind or "application/octet-stream")
                if encoded and ext == ".gz":
                    self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]

    def start(self):
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
        self.httpd = None


# (what, the host's ways, the address opened, offline: True, or words of the notice)
HOSTS = [
    ("gzip-encoded", dict(encoded=True), "", True),
    ("every file text/plain", dict(type="text/plain; charset=utf-8", type_sw=False), "", True),
    ("every file application/octet-stream", dict(type="application/octet-stream"), "",
     "This site sends sw.js as application/octet-stream, not as a script, so the game will not play offline."),
    ("the folder without its slash", dict(prefix="/games/veldrak", slashless=True), "games/veldrak", True),
]


def check_bar(w, what):
    changes = w.js("return window.__bar")
    if not changes:
        w.fail("%s: the bar never changed" % what)
    wrong = [c for c in changes if c[1] != "%d%%" % c[0]]
    if wrong:
        w.fail("%s: the bar's fill does not follow its value: %s" % (what, wrong[:5]))
    top = max(c[0] for c in changes)
    if top != 100 or changes[-1][0] != 100:
        w.fail("%s: the bar went up to %d %% and ended at %d %%" % (what, top, changes[-1][0]))


failures = 0
for what, ways, address, offline in HOSTS:
    try:
        w = Web("hosts")
        w.server = Host(DIST, w.serverlog, **ways)
        with w:
            w.ref("mainmenu", "mainmenu")
            w.ref("prologue", "prologue")
            w.before_scripts(BAR)
            w.open(address)
            w.wait_shows("mainmenu")
            check_bar(w, what)
            if w.js("return location.pathname.endsWith('/')") is not True:
                w.fail("%s: the page's address is %s" % (what, w.js("return location.pathname")))
            if offline is True:
                w.wait("%s: the worker's copy of the release" % what, lambda: w.driver.execute_async_script(CURRENT))
                if w.js(NOTICE):
                    w.fail("%s: a notice with the copy kept: %r" % (what, w.js(NOTICE)))
                w.server.stop()
                w.reload()
                w.wait_shows("mainmenu")
                w.click(400, 128)
                w.wait_shows("prologue")
                w.log("%s: plays, the bar to 100 %%, and offline from the worker's copy" % what)
            else:
                text = w.wait("%s: the notice that it will not play offline" % what, lambda: w.js(NOTICE))
                if text != offline:
                    w.fail("%s: the notice reads %r" % (what, text))
                w.click(400, 128)
                w.wait_shows("prologue")
                w.log("%s: plays, the bar to 100 %%, and says %r" % (what, text))
    except SystemExit:
        failures += 1

# A file damaged inside its gzip, sent encoded: the browser unpacks it
# without complaint, and the worker's digest keeps it out of the copy.
scratch = tempfile.mkdtemp(prefix="veldrak-web-hosts.")
try:
    folder = release_copy(os.path.join(scratch, "veldrak-web"), "veldrak.wav.gz", "damaged inside")
    w = Web("hosts-damaged")
    w.server = Host(folder, w.serverlog, encoded=True)
    with w:
        w.open()
        w.wait("the game's message on the damaged wave", w.note)
        text = w.wait("the notice that no offline copy was kept", lambda: w.js(NOTICE))
        if "no offline copy" not in text:
            w.fail("a damaged file sent encoded: the notice reads %r" % text)
        if w.driver.execute_async_script(CURRENT) is not None:
            w.fail("a damaged file sent encoded made a release of the worker's copy")
        w.log("a wave damaged inside its gzip, sent encoded: no copy kept, and the page says %r" % text)
except SystemExit:
    failures += 1
shutil.rmtree(scratch, ignore_errors=True)
raise SystemExit(1 if failures else 0)
