# Shared by the web build's tests, which import it: the release folder served
# on 127.0.0.1 on a free port, a browser engine (VELDRAK_WEB_ENGINE: Debian's
# Chromium headless through Selenium and chromedriver, Firefox ESR headless
# through its own WebDriver BiDi, WebKitGTK through WebKitWebDriver and
# Selenium under the X server run.sh gives it; webengine.py), the canvas read back as a PPM for the native end-to-end helper (refpic) to
# compare with the pictures drawn from the datafile, the player's hands as
# the browser's own input events (the DevTools protocol's, or WebDriver's
# actions: trusted events like a person's), and the page's sound caught from its audio
# graph as the native tests catch the game's ALSA output.
#
#   from webtest import Web
#   with Web("menu") as w:
#       w.open()
#       w.wait_shows("mainmenu")
#       w.click(400, 128)
#
# Waiting is always polling a condition with a limit: the machine is shared
# and slows down. The only pause of its own is holding a button or a key.

import base64
import gzip
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import tempfile
import time
import zlib

from selenium.common.exceptions import TimeoutException, WebDriverException

import webengine

ENGINE = os.environ.get("VELDRAK_WEB_ENGINE", "chromium")
LIMIT = float(os.environ.get("WEB_LIMIT", "60"))  # seconds for anything the page should do soon
POLL = 0.05
NATIVE = os.environ["VELDRAK_NATIVE_BUILD"]
DIST = os.environ["VELDRAK_WEB_DIST"]
REFPIC = os.path.join(NATIVE, "tests", "e2e", "refpic")
DAT = os.path.join(NATIVE, "veldrak.dat")
WAV = os.path.join(NATIVE, "veldrak.wav")
RATE = 44100
GAP = 11025  # a quarter second of silence parts two sounds
SOUND_SLACK = 5  # per cent a captured sound may outlast its play


class Failed(Exception):
    pass


def png_rgb(data, alpha=False):
    """Width, height and RGB (or RGBA) rows of a PNG as Chromium writes them."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, w, h, kind = 8, b"", 0, 0, 0
    while at < len(data):
        n, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            w, h, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind in (2, 6) and interlace == 0
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    bpp = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    if alpha:
        return w, h, [r if bpp == 4 else bytes(v for j in range(0, len(r), 3) for v in r[j:j + 3] + b"\xff")
                      for r in rows]
    return w, h, [bytes(r[i] for j in range(0, len(r), bpp) for i in (j, j + 1, j + 2)) for r in rows]


def release_copy(root, name, how):
    """The release folder at ROOT, its files linked from DIST, but NAME
    "missing", "stalled" (linked: the test's server holds it back), "cut
    short" in the middle (every structure check reads past the end), or
    "damaged inside" (a .gz cut short inside its compression, so that it still
    unpacks)."""
    os.makedirs(root)
    for f in os.listdir(DIST):
        if f != name or how == "stalled":
            os.symlink(os.path.join(DIST, f), os.path.join(root, f))
    if how in ("cut short", "damaged inside"):
        with open(os.path.join(DIST, name), "rb") as f:
            data = f.read()
        if how == "damaged inside":
            data = gzip.decompress(data)
            data = gzip.compress(data[: len(data) // 2])
        else:
            data = data[: len(data) // 2]
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    return root


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server over FOLDER on 127.0.0.1; stop() ends it."""

    def __init__(self, folder, log):
        self.folder = folder
        self.port = free_port()
        self.log = log
        self.proc = None

    def start(self):
        command = [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", self.folder,
                   str(self.port)]
        self.proc = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                if self.proc.poll() is not None or time.time() > deadline:
                    raise Failed("the web server on port %d did not start" % self.port)
                time.sleep(POLL)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


class Stalling:
    """Accepts connections on PORT of 127.0.0.1 and never answers. close()
    ends all; close(held=False) stops taking new ones and leaves those taken
    hanging, as a host restarting leaves its old connections."""

    def __init__(self, port):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(64)
        self.held = []
        threading.Thread(target=self.hold, daemon=True).start()

    def hold(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)

    def close(self, held=True):
        if held:
            for c in self.held:
                c.close()
        # A close alone leaves the socket listening while hold() waits in
        # accept(), and the host's restart on the port then finds it taken.
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


def preloaded(document, scripts):
    """DOCUMENT (index.html's bytes) with SCRIPTS written in ahead of its own:
    the before_scripts of an engine that runs none itself (WebKitGTK), written
    by whichever server of the test's sends the page."""
    if not scripts:
        return document
    at = document.index(b"<head>") + len(b"<head>")
    return document[:at] + b"".join(b"<script>%s</script>" % s.encode() for s in scripts) + document[at:]


class ControlledServer:
    """The folder served from this process, where a test can hold a file's
    answer back until release(), or spoil it: answer a status instead, break
    the connection off halfway through its body, or send it labelled as
    gzip-encoded ("encoded")."""

    def __init__(self, folder, log):
        import http.server
        import threading

        self.folder = folder
        self.log = log
        self.preload = []   # scripts written into a document sent for a navigation
        self.held = {}      # path: threading.Event set to let it through
        self.spoiled = {}   # path: an HTTP status, or "broken"
        self.asked = set()
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=outer.folder, **kwargs)

            def log_message(self, fmt, *args):
                outer.log.write("%s\n" % (fmt % args))
                outer.log.flush()

            def do_GET(self):
                path = self.path.split("?")[0].lstrip("/")
                outer.asked.add(path)
                gate = outer.held.get(path)
                if gate is not None:
                    gate.wait(LIMIT * 2)
                how = outer.spoiled.get(path)
                if how == "broken":
                    with open(os.path.join(outer.folder, path), "rb") as f:
                        data = f.read()
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data[: len(data) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if how == "encoded":
                    # As hosts that label .gz files as gzip-encoded send them.
                    with open(os.path.join(outer.folder, path), "rb") as f:
                        data = f.read()
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Encoding", "gzip")
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data)
                    return
                if how is not None:
                    self.send_error(how)
                    return
                if outer.preload and self.headers.get("Sec-Fetch-Mode") == "navigate" \
                        and path in ("", "index.html"):
                    self.send_preloaded()
                    return
                try:
                    super().do_GET()
                except (BrokenPipeError, ConnectionResetError):
                    pass  # a browser that stopped waiting for a held answer

            def send_preloaded(self):
                with open(os.path.join(outer.folder, "index.html"), "rb") as f:
                    data = preloaded(f.read(), outer.preload)
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.handler = Handler
        self.httpd = None
        self.port = 0
        self.bind()

    def bind(self):
        """A server on the port taken first: a stopped one starts again on it, as a host restarts."""
        import http.server

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]

    def hold(self, path):
        import threading

        self.held[path] = threading.Event()

    def release(self, path):
        self.held.pop(path).set()

    def spoil(self, path, how):
        self.spoiled[path] = how

    def start(self):
        import threading

        if self.httpd is None:
            self.bind()
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        for gate in list(self.held.values()):
            gate.set()
        if self.httpd is not None:
            self.httpd.shutdown()
            self.httpd.server_close()
        self.httpd = None


# Collects the page's sound from its audio graph: a worklet of the test's own
# fed by the page's output node records what the page plays, as unsigned
# 16-bit stereo, the format of the library's ALSA output that refpic reads.
TAP = r"""
const done = arguments[arguments.length - 1];
const audio = window.veldrakSound && window.veldrakSound.graph();
if (!audio || !audio.node) { done("no audio node"); return; }
const code = `
class Tap extends AudioWorkletProcessor {
  process(inputs, outputs) {
    const input = inputs[0];
    if (input.length > 0) this.port.postMessage([input[0].slice(), (input[1] || input[0]).slice(), currentFrame]);
    return true;
  }
}
registerProcessor("veldrak-test-tap", Tap);`;
const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
audio.context.audioWorklet.addModule(url).then(() => {
  const tap = new AudioWorkletNode(audio.context, "veldrak-test-tap",
    { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2] });
  window.__tapped = [];
  tap.port.onmessage = (e) => {
    const [l, r, frame] = e.data;
    if (window.__tapFrom === undefined) window.__tapFrom = frame;
    const words = new Uint16Array(l.length * 2);
    for (let i = 0; i < l.length; i++) {
      words[2 * i] = Math.max(0, Math.min(65535, Math.round(l[i] * 32768) + 32768));
      words[2 * i + 1] = Math.max(0, Math.min(65535, Math.round(r[i] * 32768) + 32768));
    }
    window.__tapped.push(new Uint8Array(words.buffer));
  };
  audio.node.connect(tap);
  tap.connect(audio.context.destination);
  window.__tap = tap;
  done("ok " + audio.context.sampleRate);
}, (e) => done("tap: " + e));
"""

DRAIN = r"""
const parts = window.__tapped || [];
window.__tapped = [];
let text = "";
for (const p of parts) {
  for (let i = 0; i < p.length; i += 0x8000) text += String.fromCharCode.apply(null, p.subarray(i, i + 0x8000));
}
const audio = window.veldrakSound.graph();
return [btoa(text), window.__tapFrom === undefined ? -1 : window.__tapFrom,
  audio ? audio.gaps.slice() : [], audio ? audio.gapFrom : -1];
"""

TOGETHER = r"""
const [x, y, kind, types] = arguments;
const c = document.getElementById("screen");
const o = { clientX: x, clientY: y, pointerId: kind === "touch" ? 7 : 1, pointerType: kind,
  isPrimary: true, button: 0, buttons: 1, bubbles: true, cancelable: true };
for (const type of types) {
  c.dispatchEvent(new PointerEvent(type, Object.assign({}, o, { buttons: type === "pointerup" ? 0 : 1 })));
}
"""

# Headless Chromium lets any page play sound. These stand in for a browser's
# rule on a desktop or phone: "strict" lets an AudioContext run only when made
# or resumed within a press the browser counts (navigator.userActivation, which
# for a touch is its end); "refuse" never lets it run, as a browser whose
# sound is blocked. A context kept from running stays suspended and its
# resume() never settles, as Chromium's does until a press. RATE, if not 0,
# is the device's rate (headless Chromium's is 44100).
AUDIO_POLICY = r"""
(() => {
  const policy = %r, rate = %d;
  const Real = window.AudioContext;
  if (!Real) return;
  const allowed = () => policy === "strict" && navigator.userActivation.isActive;
  window.AudioContext = class extends Real {
    constructor(options) {
      const ok = allowed();
      super(rate ? Object.assign({}, options, { sampleRate: rate }) : options);
      if (!ok) Real.prototype.suspend.call(this);
    }
    resume() {
      return allowed() ? Real.prototype.resume.call(this) : new Promise(() => {});
    }
  };
})();
"""

# Whether the service worker's caches hold the wasm, the release's largest file.
HELD = r"""
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then(() => caches.keys()).then((names) =>
  Promise.all(names.map((n) => caches.open(n).then((c) => c.keys())))
).then((lists) => done(lists.flat().some((r) => new URL(r.url).pathname.endsWith("/veldrak.wasm.gz"))),
  () => done(false));
"""

# A pad of the standard mapping in the page's hands, as the Gamepad API gives
# one: navigator.getGamepads() lists it once window.__pad.set(axes, pressed)
# has been called (plugged in after the page loaded).
PAD = r"""
(() => {
  const pad = { id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: false, mapping: "standard",
    timestamp: 0, axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  pad.set = (axes, pressed) => {
    pad.connected = true;
    pad.timestamp = performance.now();
    pad.axes = [axes[0] || 0, axes[1] || 0, 0, 0];
    pad.buttons = pad.buttons.map((_, i) => {
      const on = pressed.includes(i);
      return { pressed: on, touched: on, value: on ? 1 : 0 };
    });
  };
  window.__pad = pad;
  Object.defineProperty(navigator, "getGamepads", { configurable: true,
    value: () => [pad.connected ? pad : null, null, null, null] });
})();
"""

# Counts the bolts that fall at game pixel (x, y): a patch of sky above it
# read on each animation frame, a bolt each time it leaves the sky after at
# least QUIET frames of sky (a bolt's own flicker is one bolt).
BOLTS = r"""
const [x, y, scale] = arguments;
const c = document.getElementById("screen"), g = c.getContext("2d");
const patch = () => Array.from(g.getImageData(x - 3, y - 24, 6, 20).data).join(",");
const sky = patch();
const QUIET = 8;
const b = window.__bolts = { n: 0, quiet: QUIET, stop: false };
function look() {
  if (b.stop) return;
  if (patch() === sky) b.quiet++;
  else {
    if (b.quiet >= QUIET) b.n++;
    b.quiet = 0;
  }
  requestAnimationFrame(look);
}
requestAnimationFrame(look);
"""

# (key, DOM code, key code) of the keys the game plays by.
KEYS = {
    "Escape": ("Escape", "Escape", 27), "Enter": ("Enter", "Enter", 13), "Space": (" ", "Space", 32),
    "Tab": ("Tab", "Tab", 9), "Left": ("ArrowLeft", "ArrowLeft", 37), "Up": ("ArrowUp", "ArrowUp", 38),
    "Right": ("ArrowRight", "ArrowRight", 39), "Down": ("ArrowDown", "ArrowDown", 40),
    "Shift": ("Shift", "ShiftLeft", 16), "Letter": ("a", "KeyA", 65),
}

CANVAS = r"""
const c = document.getElementById("screen");
if (c.hidden || c.width !== 800 || c.height !== 320) return null;
const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
const rgb = new Uint8Array(c.width * c.height * 3);
for (let i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
let text = "";
for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
return btoa(text);
"""


class Web:
    def __init__(self, name, folder=None, width=1000, height=500, controlled=False):
        self.name = name
        self.engine = ENGINE
        self.folder = folder or DIST
        self.size = (width, height)
        self.failed = False
        self.t = tempfile.mkdtemp(prefix="veldrak-web-%s." % name)
        self.serverlog = open(os.path.join(self.t, "server.log"), "w")
        # controlled: a server whose answers the test can hold back or spoil.
        self.server = (ControlledServer if controlled or not webengine.PRELOADS[ENGINE] else Server)(
            self.folder, self.serverlog)
        self.driver = None
        self.capture = os.path.join(self.t, "capture.raw")
        self.refs = {}
        self.pointer_size = tuple(int(v) for v in self.refpic("pointer", DAT).split())

    # --- reporting -----------------------------------------------------------

    def log(self, text):
        print("web[%s %s]: %s" % (ENGINE, self.name, text), file=sys.stderr, flush=True)

    def fail(self, text):
        self.failed = True
        raise Failed(text)

    def __enter__(self):
        self.server.start()
        self.start_browser()
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.failed = True
            if self.driver:
                try:
                    self.dump(os.path.join(self.t, "last.ppm"))
                    with open(os.path.join(self.t, "console.log"), "w") as f:
                        for line in self.browser.console():
                            f.write("%s\n" % line)
                    self.driver.save_screenshot(os.path.join(self.t, "page.png"))
                except Exception:
                    pass
            self.log("FAIL: %s" % (value if isinstance(value, Failed) else repr(value)))
            self.log("the page's dumps, console and the server's log are left in %s" % self.t)
        self.stop_browser()
        self.server.stop()
        self.serverlog.close()
        if not self.failed:
            shutil.rmtree(self.t, ignore_errors=True)
        if kind is not None:
            sys.exit(1)
        return False

    # --- the browser ---------------------------------------------------------

    def start_browser(self):
        self.browser = webengine.start(ENGINE, self.t, self.size, LIMIT)
        self.driver = self.browser.driver
        self.driver.set_script_timeout(LIMIT)

    def stop_browser(self):
        if self.driver:
            try:
                self.browser.quit()
            except WebDriverException:
                pass
        self.driver = None

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.server.port, path)

    def audio_policy(self, policy, rate=0):
        """From the next page on, sound as a browser on a device allows it:
        "strict" (only from a press) or "refuse" (never), on a device of RATE."""
        self.before_scripts(AUDIO_POLICY % (policy, rate))

    def open(self, path=""):
        self.driver.get(self.url(path))

    def before_scripts(self, script):
        """SCRIPT runs in every page this browser opens from now on, before the page's own."""
        if not self.browser.preload(script):
            # WebKitWebDriver can run nothing before a page: the test's server
            # writes it into the document it sends for a navigation.
            self.server.preload.append(script)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def cdp(self, command, **params):
        """Chromium's DevTools protocol: device emulation, Chromium's alone."""
        if ENGINE != "chromium":
            self.fail("%s is Chromium's alone, not %s's" % (command, ENGINE))
        return self.driver.execute_cdp_cmd(command, params)

    def wait(self, what, check, limit=None):
        deadline = time.time() + (limit or LIMIT)
        while True:
            value = check()
            if value:
                return value
            if time.time() > deadline:
                self.fail("waited %ds for %s" % (limit or LIMIT, what))
            time.sleep(POLL)

    def reload(self):
        """Loads the page again and waits for the new document, failing (not hanging) on a load
        that never ends."""
        self.js("window.__veldrakOld = true")
        self.driver.set_page_load_timeout(LIMIT)
        try:
            self.driver.refresh()
        except TimeoutException:
            self.fail("the page did not load again in %ds" % LIMIT)
        self.wait("the new page", lambda: self.js("return !window.__veldrakOld && document.readyState === 'complete'"))

    def wait_worker_holds(self):
        """Waits until the page's service worker has its copy of the release."""
        self.wait("the worker's copy of the release", lambda: self.driver.execute_async_script(HELD))

    def served(self):
        """The requests the server has answered so far, as (method, path), in order."""
        self.serverlog.flush()
        found = []
        with open(os.path.join(self.t, "server.log")) as f:
            for line in f:
                parts = line.split('"')
                if len(parts) > 1 and len(parts[1].split()) == 3:
                    method, path, _ = parts[1].split()
                    found.append((method, path))
        return found

    def rests(self):
        return self.js("return window.veldrak ? window.veldrak.rests() : 0") or 0

    def periods(self, windows, seconds):
        """The game's frame period in ms over WINDOWS spans of SECONDS each, from the
        count of rests and the page's clock read together in the page. A reading falls
        anywhere within a rest, so each span is off by at most a frame's fraction of it."""
        at = "return [window.veldrak.rests(), performance.now()]"
        found = []
        for _ in range(windows):
            r0, t0 = self.js(at)
            time.sleep(seconds)
            r1, t1 = self.js(at)
            if r1 <= r0:
                self.fail("the game made no frame in %g s" % seconds)
            found.append((t1 - t0) / (r1 - r0))
        return found

    def wait_rests(self, n):
        """Lets at least N of the game's frames pass."""
        start = self.rests()
        self.wait("%d frames of the game" % n, lambda: self.rests() >= start + n)

    def note(self):
        """The page's message or end screen text, or None while it shows the game."""
        return self.js("const n = document.getElementById('note');"
                       "return n.hidden ? null : document.getElementById('note-text').textContent")

    # --- pictures ------------------------------------------------------------

    def refpic(self, *args):
        r = subprocess.run([REFPIC] + [str(a) for a in args], capture_output=True, text=True)
        if r.returncode != 0:
            self.fail("refpic %s: %s" % (" ".join(str(a) for a in args), r.stderr.strip()))
        return r.stdout.strip()

    def ref(self, name, screen, *numbers):
        path = os.path.join(self.t, "ref-%s.ppm" % name)
        if path not in self.refs.values():
            self.refpic("picture", DAT, screen, path, *numbers)
        self.refs[name] = path
        return path

    def dump(self, path):
        """The canvas as it is now, as a PPM; False while the page shows no game screen."""
        data = self.js(CANVAS)
        if not data:
            return False
        with open(path, "wb") as f:
            f.write(b"P6\n800 320\n255\n")
            f.write(base64.b64decode(data))
        return True

    def diff(self, dump, ref, x=0, y=0, w=800, h=320, skip=()):
        # The cursor is the page's own, never in the canvas; a pointer the keys
        # or a pad moved is the game's, drawn in it: SKIP, rectangles left out.
        return [int(v) for v in self.refpic("diff", dump, ref, x, y, w, h, *skip).split()]

    def steered_pointer(self):
        """The rectangle of the pointer the game draws where the keys or a pad put it, or ()."""
        px, py, steered = self.game_pointer()
        return (px, py) + self.pointer_size if steered else ()

    def shows(self, name, x=0, y=0, w=800, h=320):
        last = os.path.join(self.t, "last.ppm")
        self.check_note()
        if not self.dump(last):
            return False
        self.last_diff = self.diff(last, self.refs[name], x, y, w, h, self.steered_pointer())
        return self.last_diff[0] == 0

    def wait_shows(self, name, x=0, y=0, w=800, h=320):
        """Waits for the canvas to show NAME's picture, but for a pointer the game drew where the
        keys or a pad put it."""
        self.last_diff = None
        try:
            self.wait("the canvas to show %s" % name, lambda: self.shows(name, x, y, w, h))
        except Failed:
            wrong = os.path.join(self.t, "wrong-%s.ppm" % name)
            shutil.copy(os.path.join(self.t, "last.ppm"), wrong) if os.path.exists(os.path.join(self.t, "last.ppm")) else None
            self.fail("the canvas did not show %s: it differs in %s (pixels, box x0 y0 x1 y1); last dump %s"
                      % (name, self.last_diff, wrong))

    def check_note(self):
        text = self.note()
        if text is not None:
            self.fail("the page shows a note instead of the game: %r" % text)

    def number(self, dump, screen, x, y, largest):
        return int(self.refpic("number", DAT, screen, dump, x, y, largest))

    # --- the player's hands ----------------------------------------------------

    def canvas_box(self):
        return self.js("const r = document.getElementById('screen').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height]")

    def page_point(self, gx, gy):
        """The middle of game pixel (gx, gy) on the page, at the canvas's scale."""
        left, top, width, height = self.canvas_box()
        sx, sy = width / 800.0, height / 320.0
        return left + (gx + 0.5) * sx, top + (gy + 0.5) * sy

    def mouse_at(self, kind, x, y):
        """The mouse moved ("move"), its left button pressed ("down") or released
        ("up") at page point (x, y)."""
        self.browser.mouse(kind, x, y)

    def key_event(self, kind, key, code, number, modifiers=0):
        """Key KEY (DOM code CODE, key code NUMBER) pressed ("down") or released
        ("up"), with MODIFIERS held (1 Alt, 2 Ctrl, 8 Shift): the modifiers' own presses
        come before it and their releases after it where the engine sends them
        as keys."""
        self.browser.key(kind, key, code, number, modifiers)

    def move(self, gx, gy):
        self.mouse_at("move", *self.page_point(gx, gy))

    def press(self, gx, gy):
        self.mouse_at("down", *self.page_point(gx, gy))

    def release(self, gx, gy):
        self.mouse_at("up", *self.page_point(gx, gy))

    def move_to_page(self, x, y, held=False):
        """The pointer to page position (x, y), anywhere on the page, the left button held or not."""
        self.browser.mouse("move", x, y, held)

    def release_on_page(self, x, y):
        """The left button released at page position (x, y), anywhere on the page."""
        self.browser.mouse("up", x, y)

    def click(self, gx, gy, hold=0.1):
        """The left button held about 100 ms, as the native tests click."""
        self.move(gx, gy)
        self.press(gx, gy)
        time.sleep(hold)
        self.release(gx, gy)

    def quick_click(self, gx, gy):
        """Press and release back to back: well under a frame. Returns the gap in ms."""
        self.move(gx, gy)
        x, y = self.page_point(gx, gy)
        t0 = time.monotonic()
        self.browser.mouse("down", x, y)
        self.browser.mouse("up", x, y)
        return (time.monotonic() - t0) * 1000

    def together(self, gx, gy, kind="mouse", types=("pointermove", "pointerdown", "pointerup")):
        """A press and its release (or the pointer events TYPES) in one task of
        the page, as the browser hands them over when all came while the game
        rested: no frame between them."""
        x, y = self.page_point(gx, gy)
        self.js(TOGETHER, x, y, kind, list(types))

    def click_element(self, selector):
        """A click in the middle of the page's element that SELECTOR (CSS) finds."""
        # Once laid out where a pointer finds it.
        x, y = self.wait("%s under the pointer" % selector, lambda: self.js(
            "const e = document.querySelector(arguments[0]), r = e.getBoundingClientRect();"
            "const x = r.left + r.width / 2, y = r.top + r.height / 2;"
            "return document.elementFromPoint(x, y) === e ? [x, y] : null", selector))
        for kind in ("move", "down", "up"):
            self.mouse_at(kind, x, y)

    def hide(self):
        """The page hidden, as behind another tab; show() shows it again."""
        self.browser.hide()

    def show(self):
        self.browser.show()

    def tap(self, gx, gy):
        """A finger down and up at once, where the engine has touch input
        (self.browser.touch). Returns the gap in ms."""
        x, y = self.page_point(gx, gy)
        t0 = time.monotonic()
        self.browser.finger("down", x, y)
        self.browser.finger("up", x, y)
        return (time.monotonic() - t0) * 1000

    def named_key(self, kind, name, shift=False, repeat=False):
        """One key event of KEYS' NAME: "down" or "up", Shift held or not, the browser's repeat."""
        key, code, number = KEYS[name]
        self.browser.key(kind, key, code, number, 8 if shift else 0, repeat)

    def stroke(self, name, shift=False, hold=0.0):
        """KEYS' NAME pressed and released, held HOLD seconds (0: back to back), Shift held or not."""
        if shift:
            self.named_key("down", "Shift", shift=True)
        self.named_key("down", name, shift)
        if hold:
            time.sleep(hold)
        self.named_key("up", name, shift)
        if shift:
            self.named_key("up", "Shift")

    def hold_key(self, name, seconds):
        """KEYS' NAME held SECONDS, the browser repeating it every 33 ms as a keyboard does."""
        self.named_key("down", name)
        end = time.time() + seconds
        while time.time() < end:
            time.sleep(0.033)
            self.named_key("down", name, repeat=True)
        self.named_key("up", name)

    def watch_bolts(self, gx, gy):
        """Starts counting the bolts that fall at game pixel (gx, gy), which must show sky above it."""
        self.js("if (window.__bolts) window.__bolts.stop = true")
        self.js(BOLTS, gx, gy)

    def bolts(self):
        """The bolts counted since watch_bolts, once the sky is quiet again (else None)."""
        b = self.js("return window.__bolts")
        return b["n"] if b["quiet"] >= 8 else None

    def bolts_counted(self):
        """The bolts counted since watch_bolts, waiting for the sky to be quiet."""
        return self.wait("the sky above the pointer quiet", lambda: (lambda v: None if v is None else [v])(
            self.bolts()))[0]

    def focused(self):
        """The id (else the tag) of the element with the focus."""
        return self.js("const e = document.activeElement; return e ? e.id || e.tagName : null")

    def game_pointer(self):
        """The game's pointer as the page knows it: [x, y, steered: put there by the game]."""
        return self.js("return window.veldrak.pointer()")

    def game_call(self, name):
        """One of the game's functions for the page (ButtonCount, PointerButton), or None before it runs."""
        return self.js("const f = window.Module && Module['_' + arguments[0]];"
                       "return f && Module.calledRun ? f() : null", name)

    def announcement(self):
        """The live region's text: what a screen reader was last told."""
        return self.js("return document.getElementById('announce').textContent")

    def wait_announced(self, text):
        self.wait("the announcement %r (it says %r)" % (text, self.announcement()),
                  lambda: self.announcement() == text)

    def add_pad(self):
        """From the next page on, a standard pad the test holds (pad()); none until first set."""
        self.before_scripts(PAD)

    def pad(self, axes=(0, 0), pressed=()):
        """The pad's left stick AXES (-1..1) and the buttons PRESSED (standard numbers)."""
        self.js("window.__pad.set(arguments[0], arguments[1])", list(axes), list(pressed))

    def key(self, name, code, hold=0.1):
        self.key_event("down", name, name, code)
        time.sleep(hold)
        self.key_event("up", name, name, code)

    # --- into play ---------------------------------------------------------------

    STRIP_Y = 242
    STRIP_H = 32

    def field_shown(self):
        """The play field with health 100 and score 0 everywhere but the strip (and a pointer the
        game drew where the keys or a pad put it)."""
        last = os.path.join(self.t, "last.ppm")
        self.check_note()
        if not self.dump(last):
            return False
        skip = self.steered_pointer()
        above = self.diff(last, self.refs["field"], 0, 0, 800, self.STRIP_Y, skip)
        below = self.diff(last, self.refs["field"], 0, self.STRIP_Y + self.STRIP_H, 800,
                          320 - self.STRIP_Y - self.STRIP_H, skip)
        self.last_diff = (above, below)
        return above[0] == 0 and below[0] == 0

    def in_play(self):
        """The game's words for a screen reader say it is in play, however the statue fares."""
        text = self.js("const a = document.getElementById('announce'); return a ? a.textContent : ''")
        return (text or "").startswith("Playing.")

    def into_play(self, start=None, go_on=None):
        """From a fresh page: the main menu, Start, the prologue, Continue, the field."""
        self.ref("mainmenu", "mainmenu")
        self.ref("prologue", "prologue")
        self.ref("field", "play", 0, 100)
        self.wait_shows("mainmenu")
        (start or self.click)(400, 128)
        self.wait_shows("prologue")
        (go_on or self.click)(400, 208)
        try:
            self.wait("the play field with health 100 and score 0", self.field_shown)
        except Failed:
            self.fail("the play field did not show: it differs above and below the strip in %s" % (self.last_diff,))

    # --- the sound -------------------------------------------------------------------

    def tap_audio(self):
        """Starts recording the page's sound; call before the first press."""
        self.wait("the page's audio node", lambda: self.js(
            "return !!(window.veldrakSound && window.veldrakSound.graph() && window.veldrakSound.graph().node)"))
        answer = self.driver.execute_async_script(TAP)
        if not answer.startswith("ok "):
            self.fail("could not tap the page's audio graph: %s" % answer)
        self.rate = int(float(answer.split()[1]))
        open(self.capture, "wb").close()

    def bursts(self):
        """The sounds heard so far: [(start, end, lpeak, rpeak, sounding)], total frames.

        A gap the page's output played for want of chunks (its main thread
        stalled) is no silence of the game's, so it is cut out: the frames
        are counted as if the output had never waited."""
        data, tap_from, gaps, gap_from = self.js(DRAIN)
        with open(self.capture, "ab") as f:
            f.write(base64.b64decode(data))
        if os.path.getsize(self.capture) == 0:
            return [], 0
        lines = self.refpic("bursts", self.capture, GAP).splitlines()
        total = int(lines[-1].split()[1])
        found = [tuple(int(v) for v in line.split()) for line in lines[:-1]]
        # The gaps in the capture's frames; one still open runs to its end.
        gaps = [(s - tap_from, e - tap_from) for s, e in gaps]
        if gap_from >= 0:
            gaps.append((gap_from - tap_from, total))
        self.gaps = [g for g in gaps if g[1] > 0]

        def fed(at):
            return at - sum(max(0, min(at, e) - max(0, s)) for s, e in self.gaps)

        merged = []
        for start, end, lpeak, rpeak, sounding in found:
            start, end = fed(start), fed(end)
            if merged and start - merged[-1][1] < GAP:
                p = merged.pop()
                start, lpeak, rpeak, sounding = p[0], max(p[2], lpeak), max(p[3], rpeak), p[4] + sounding
            merged.append((start, end, lpeak, rpeak, sounding))
        return merged, fed(total)

    def bursts_settled(self, n):
        found, total = self.bursts()
        if len(found) > n:
            self.fail("the page's sound holds %d sounds where %d were played: %s" % (len(found), n, found))
        return len(found) == n and found[-1][1] + GAP < total if n else len(found) == 0
