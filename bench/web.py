#!/usr/bin/python3
# The web release as a player meets it, beside the native game in the same
# run: the folder served on 127.0.0.1 by a server of this script's own (which
# counts the bytes it sends), Debian's headless Chromium through the web
# tests' helpers (tests/web/webtest.py), each figure the median of RUNS; then
# the same few figures in every engine the tests run in, in the same run.
#
#   bench/web.py [--runs N] [--engines "chromium firefox webkit"] [--engines-only] [--no-native]
#                [--no-lighthouse] [--presses] [NATIVE_BUILD [WEB_DIST]]
#     NATIVE_BUILD  build (its refpic, its veldrak for bench/frame_period.sh)
#     WEB_DIST      build-web/dist/veldrak-web
#
# Figures: bytes of a cold first visit (the folder as it lies, and with a host
# that gzips text and wasm); first paint; first game frame, cold and warm;
# the main menu on a throttled profile (1.6 Mbit/s down, 150 ms round trip,
# CPU 4x slower); the longest main-thread task before the menu; press to bolt
# on screen for a click, a tap (held 80 ms and not at all), a key and a pad's
# button (an injected navigator.getGamepads); the frame period in play. Then the
# native period and start-up by bench/frame_period.sh, and Lighthouse (npm's,
# installed into build-web/lighthouse) on the mobile profile. For each engine:
# the first game frame (the main menu) cold and warm, the frame period in play
# against native, and the page's sound output running dry (the gaps its
# worklet counts) in a played game of bolts. WebKit wants an X server: the
# script runs itself under xvfb-run when there is none.
import argparse
import gzip
import io
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

parser = argparse.ArgumentParser(description="The web release's figures beside the native game's.")
parser.add_argument("--runs", type=int, default=5, help="runs of each figure (default 5)")
parser.add_argument("--no-native", action="store_true", help="skip bench/frame_period.sh")
parser.add_argument("--no-lighthouse", action="store_true", help="skip Lighthouse")
parser.add_argument("--presses", action="store_true", help="only press to bolt on screen, for each kind of press")
parser.add_argument("--engines-only", action="store_true", help="only the figures of each engine")
parser.add_argument("--engines", default="chromium firefox webkit", help="the engines compared (default: all three)")
parser.add_argument("--game-seconds", type=float, default=30, help="the played game's length for the gaps (30)")
parser.add_argument("native", nargs="?", default=os.path.join(ROOT, "build"))
parser.add_argument("dist", nargs="?", default=os.path.join(ROOT, "build-web", "dist", "veldrak-web"))
args = parser.parse_args()
if "webkit" in args.engines.split() and not os.environ.get("DISPLAY"):
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
os.environ["VELDRAK_NATIVE_BUILD"] = os.path.abspath(args.native)
os.environ["VELDRAK_WEB_DIST"] = os.path.abspath(args.dist)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import webtest  # noqa: E402
from webtest import Failed, Web, free_port  # noqa: E402

# What a host that compresses "text and wasm" compresses.
GZIPPED = {".html", ".js", ".css", ".json", ".webmanifest", ".txt", ".svg", ".wasm"}
TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".js": "text/javascript"}


class Host:
    """The folder over HTTP on 127.0.0.1, with validators as static hosts send them, gzipping
    text and wasm when asked to; .sent counts every byte written."""

    def __init__(self, folder, gzipping):
        self.folder, self.gzipping, self.port, self.sent = folder, gzipping, free_port(), 0
        self.lock = threading.Lock()
        self.httpd = None

    def start(self):
        host = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **k):
                super().__init__(*a, directory=host.folder, **k)

            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

            def log_message(self, *a):
                pass

            def send_head(self):
                path = self.translate_path(self.path)
                if os.path.isdir(path):
                    path = os.path.join(path, "index.html")
                ext = os.path.splitext(path)[1]
                if not (host.gzipping and ext in GZIPPED and "gzip" in self.headers.get("Accept-Encoding", "")):
                    return super().send_head()
                if not os.path.isfile(path):
                    self.send_error(404)
                    return None
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), 6, mtime=0)
                tag = '"%x-%x"' % (int(os.stat(path).st_mtime), len(body))
                if self.headers.get("If-None-Match") == tag:
                    self.send_response(304)
                    self.send_header("ETag", tag)
                    self.end_headers()
                    return None
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("ETag", tag)
                self.end_headers()
                return io.BytesIO(body)

            def setup(self):
                super().setup()
                raw = self.wfile

                class Counted:
                    def write(_, data):
                        with host.lock:
                            host.sent += len(data)
                        return raw.write(data)

                    def __getattr__(_, name):
                        return getattr(raw, name)

                self.wfile = Counted()

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
        self.httpd = None


LONG_TASKS = """
window.__longTasks = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]);
}).observe({ type: "longtask", buffered: true });"""


# Waits for the bolt's picture at the press: a patch of sky beside the pointer
# compared, on each animation frame after the page's own, with before. The
# press's moments: its event's time (the input's own), when the page's
# handler ran (a pad has no event: when the test set it), and each picture
# the page took from the game (at each rest's start), so that the gap splits
# into the input's way to the page, the wait for the game's frame and its
# picture, and the picture's way to the screen.
WATCH = """
const [x, y] = arguments;
const c = document.getElementById("screen"), g = c.getContext("2d");
const patch = () => Array.from(g.getImageData(x - 4, y - 20, 8, 40).data).join(",");
const b = window.__bolt = { pressed: null, handled: null, drawn: null, seen: null, patch, before: patch() };
const down = (e) => {
  if (b.pressed !== null) return;
  b.pressed = e.timeStamp;
  b.handled = performance.now();
};
for (const t of ["pointerdown", "touchstart", "mousedown", "keydown"]) window.addEventListener(t, down, { capture: true, once: true });
// Looked at as each picture is taken too, so that a bolt shown for fewer
// frames than a busy browser's animation frames are apart is still seen.
const page = Module.veldrakPage;
if (!page.__timed) {
  const present = page.present;
  page.present = () => {
    present();
    const w = window.__bolt;
    if (w && w.pressed !== null && w.drawn === null && w.patch() !== w.before) w.drawn = performance.now();
  };
  page.__timed = true;
}
function look() {
  if (b.drawn !== null) { b.seen = performance.now(); return; }
  requestAnimationFrame(look);
}
requestAnimationFrame(look);"""

# A pad's press: the Gamepad API is read at each frame, so its moment is when it was set.
PAD_PRESS = """
const b = window.__bolt;
b.pressed = b.handled = performance.now();
window.__pad.set([0, 0], [0]);"""


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return "n/a"
    return "%.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))


class Bench(Web):
    def __init__(self, name, gzipping=False, **k):
        super().__init__(name, **k)
        self.server = Host(self.folder, gzipping)

    def first_drawn(self):
        return self.wait("the first game frame", lambda: self.js(
            "return window.veldrak && window.veldrak.firstDrawn && window.veldrak.firstDrawn()"))

    def longest_before(self, until):
        tasks = self.js("return window.__longTasks || []")
        return max([d for s, d in tasks if s < until] or [0])

    def first_paint(self):
        return self.js("const p = performance.getEntriesByType('paint');"
                       "return p.length ? Math.min(...p.map((e) => e.startTime)) : null")


def cold(gzipping, throttled=False):
    with Bench("bench-cold", gzipping=gzipping) as w:
        w.cdp("Page.addScriptToEvaluateOnNewDocument", source=LONG_TASKS)
        if throttled:
            w.cdp("Network.enable")
            w.cdp("Network.emulateNetworkConditions", offline=False, latency=150,
                  downloadThroughput=1.6e6 / 8, uploadThroughput=0.75e6 / 8)
            w.cdp("Emulation.setCPUThrottlingRate", rate=4)
        w.open()
        first = w.first_drawn()
        result = {"first": first, "paint": w.first_paint(), "task": w.longest_before(first)}
        if throttled:
            return result
        w.wait_worker_holds()
        # What the worker fetches for its copy belongs to the first visit too.
        time.sleep(1)
        result["bytes"] = w.server.sent
        w.reload()
        result["warm"] = w.first_drawn()
        return result


# The browser's own floor for a first paint: a page of one heading, the
# game page's colours, nothing else.
BARE = ('<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Veldrak</title></head>'
        '<body style="background:#000;color:#ddd"><h1>Veldrak</h1></body></html>')


def bare_paint():
    with tempfile.TemporaryDirectory(prefix="veldrak-bench-bare.") as folder:
        with open(os.path.join(folder, "index.html"), "w") as f:
            f.write(BARE)
        with Bench("bench-bare", folder=folder) as w:
            w.open()
            return w.wait("the first paint", w.first_paint)


# (name, how, held s): each press in turn, each N times, in one page.
PRESSES = [
    ("click", "mouse", 0.08), ("tap", "touch", 0.08), ("click, no hold", "mouse", 0),
    ("tap, no hold", "touch", 0), ("key (Space)", "key", 0.08), ("pad button", "pad", 0.08),
]


def presses(n):
    found = {name: [] for name, _, _ in PRESSES}
    found["missed"] = []
    parts = {name: [] for name, _, _ in PRESSES}
    with Bench("bench-play") as w:
        w.add_pad()
        w.open()
        w.into_play()
        gx, gy = 150, 90
        for i in range(n * len(PRESSES)):
            name, how, hold = PRESSES[i % len(PRESSES)]
            w.wait_rests(90)  # past the last bolt and its cooldown, however slow the frames
            if w.announcement().startswith("Game over."):
                # The statue fell (the bolts fall on no peasant): a new game.
                w.click(400, 208)
                w.into_play()
            x, y = w.page_point(gx, gy)
            w.cdp("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
            w.js("document.getElementById('screen').focus()")
            w.js(WATCH, gx, gy)
            if how == "mouse":
                w.cdp("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                      clickCount=1)
            elif how == "touch":
                w.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
            elif how == "key":
                w.named_key("down", "Space")
            else:
                w.js(PAD_PRESS)
            if hold:
                time.sleep(hold)
            if how == "mouse":
                w.cdp("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0,
                      clickCount=1)
            elif how == "touch":
                w.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            elif how == "key":
                w.named_key("up", "Space")
            else:
                w.pad()
            try:
                b = w.wait("the bolt of the %s" % name,
                           lambda: (lambda v: v if v and v["seen"] else None)(w.js("return window.__bolt")), limit=30)
            except Failed as e:
                # Told, not hidden: a press that called no bolt is a fault to look into.
                w.log("no bolt: %s" % e)
                found["missed"].append(name)
                continue
            found[name].append(b["seen"] - b["pressed"])
            w.log("%s: %.0f ms" % (name, found[name][-1]))
            parts[name].append((b["handled"] - b["pressed"], b["drawn"] - b["handled"], b["seen"] - b["drawn"]))
        found["period"] = statistics.median(w.periods(5, 2))
    found["parts"] = parts
    return found


def engine_start(engine):
    """The first game frame cold and warm, in ENGINE."""
    webtest.ENGINE = engine
    with Bench("bench-%s-start" % engine) as w:
        w.open()
        first = w.first_drawn()
        w.wait_worker_holds()
        w.reload()
        return first, w.first_drawn()


def engine_game(engine, seconds):
    """A game of bolts for SECONDS in ENGINE: the frame period in play, and the
    times the page's sound output ran dry and their frames."""
    webtest.ENGINE = engine
    with Bench("bench-%s-game" % engine) as w:
        w.open()
        w.ref("mainmenu", "mainmenu")
        w.wait_shows("mainmenu")
        w.click(10, 10)
        w.tap_audio()
        w.into_play()
        end = time.time() + seconds
        while time.time() < end:
            w.click(300 + int(200 * ((end - time.time()) % 1)), 100)
            time.sleep(1.2)
            w.bursts()
        period = statistics.median(w.periods(3, 2))
        w.bursts()
        return period, len(w.gaps), sum(e - s for s, e in w.gaps)


def engines(runs):
    found = {}
    for e in args.engines.split():
        starts = [engine_start(e) for _ in range(runs)]
        games = [engine_game(e, args.game_seconds) for _ in range(max(1, runs // 2))]
        found[e] = (starts, games)
    return found


def native(runs):
    env = dict(os.environ, STARTUP_RUNS=str(runs))
    out = subprocess.run(["sh", os.path.join(HERE, "frame_period.sh"), args.native, "300"], env=env,
                         capture_output=True, text=True)
    if out.returncode not in (0, 1):
        print(out.stdout + out.stderr, file=sys.stderr)
        return {}
    found, mode = {}, None
    for line in out.stdout.splitlines():
        if "frames of each kind" in line:
            mode = "menu" if line.startswith("menu") else "play"
        elif line.strip().startswith("period ") and mode and mode not in found:
            found[mode] = float(line.split()[1]) / 1000
        elif "runs: min" in line:
            found["startup"] = float(line.split("median")[1].split()[0])
    return found


def lighthouse(gzipping):
    tool = os.path.join(ROOT, "build-web", "lighthouse")
    cli = os.path.join(tool, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.exists(cli):
        subprocess.run(["npm", "install", "--prefix", tool, "--no-audit", "--no-fund", "lighthouse@12.8.2"],
                       check=True, capture_output=True)
    host = Host(os.environ["VELDRAK_WEB_DIST"], gzipping)
    host.start()
    try:
        flags = "--headless --disable-gpu" + (" --no-sandbox" if os.geteuid() == 0 else "")
        out = subprocess.run(["node", cli, "http://127.0.0.1:%d/" % host.port, "--quiet", "--output=json",
                              "--chrome-path=/usr/bin/chromium", "--chrome-flags=" + flags,
                              "--only-categories=performance,accessibility,best-practices"],
                             capture_output=True, text=True, timeout=300)
        report = json.loads(out.stdout)
    except (subprocess.SubprocessError, ValueError) as e:
        return "failed: %s" % e
    finally:
        host.stop()
    c, a = report["categories"], report["audits"]
    return ("performance %.2f, accessibility %.2f, best practices %.2f; TBT %.0f ms, TTI %.1f s, %.0f KiB"
            % (c["performance"]["score"] or 0, c["accessibility"]["score"] or 0,
               c["best-practices"]["score"] or 0, a["total-blocking-time"]["numericValue"],
               a["interactive"]["numericValue"] / 1000, a["total-byte-weight"]["numericValue"] / 1024))


def print_parts(play):
    print("  press to bolt in parts, ms, median (min-max): to the page's handler, to the picture taken, to the screen")
    for name, _, _ in PRESSES:
        print("    %-18s %s" % (name, ", ".join(spread([p[k] for p in play["parts"][name]]) for k in range(3))))


def main():
    started = time.time()
    if args.presses:
        print("machine: %d CPUs, load average %s; %s" % (os.cpu_count(), " ".join(
            "%.1f" % v for v in os.getloadavg()), time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())))
        play = presses(args.runs)
        for name, _, _ in PRESSES:
            print("  press to bolt on screen, %-16s %s ms" % (name + ",", spread(play[name])))
        print_parts(play)
        print("  presses that called no bolt: %s" % (", ".join(play["missed"]) or "none"))
        print("load average at the end %s" % " ".join("%.1f" % v for v in os.getloadavg()))
        return
    print("machine: %d CPUs, load average %s; %s" % (os.cpu_count(), " ".join(
        "%.1f" % v for v in os.getloadavg()), time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())), flush=True)
    if not args.engines_only:
        webtest.ENGINE = "chromium"
        plain = [cold(False) for _ in range(args.runs)]
        zipped = [cold(True) for _ in range(args.runs)]
        slow = [cold(False, throttled=True) for _ in range(args.runs)]
        bare = [bare_paint() for _ in range(args.runs)]
        play = presses(args.runs)
    each = engines(args.runs)
    nat = {} if args.no_native else native(args.runs)
    kb = lambda rs: "%.0f kB" % (median([r["bytes"] for r in rs]) / 1000)
    rows = [] if args.engines_only else [
        ("cold first visit, bytes: the folder as it lies", kb(plain), "<= 600 kB"),
        ("cold first visit, bytes: a host gzipping text and wasm", kb(zipped), "<= 300 kB"),
        ("first paint, cold, ms", spread([r["paint"] for r in plain]), "<= 100"),
        ("first paint of a bare page (one heading), ms", spread(bare), "the browser's floor"),
        ("first game frame, cold, ms", spread([r["first"] for r in plain]), ""),
        ("first game frame, warm, ms", spread([r["warm"] for r in plain]),
         "native %s" % (nat.get("startup", "n/a"))),
        ("main menu, throttled profile, ms", spread([r["first"] for r in slow]), "<= 3000"),
        ("longest task before the menu, ms (0: none over 50)", spread([r["task"] for r in plain]), "<= 200"),
        ("longest task before the menu, throttled, ms", spread([r["task"] for r in slow]), ""),
    ] + [("press to bolt on screen, %s, ms" % name, spread(play[name]),
          "within a frame of a click" if name.startswith("tap") else "") for name, _, _ in PRESSES] + [
        ("frame period in play, ms", "%.2f" % play["period"],
         "native %s" % ("%.2f" % nat["play"] if "play" in nat else "n/a")),
    ]
    if not args.engines_only:
        print("\n%d runs each (median (min-max)):" % args.runs)
        for label, value, goal in rows:
            print("  %-56s %-22s %s" % (label, value, goal))
        print_parts(play)
    print("\neach engine, in the same run (median (min-max); a played game of %g s, bolts every 1.2 s):"
          % args.game_seconds)
    for e, (starts, games) in each.items():
        print("  %-9s first game frame cold %s ms, warm %s ms (native %s); frame period in play %s ms (native %s);"
              " sound ran dry %s times a game, %s frames" % (
                  e, spread([a for a, _ in starts]), spread([b for _, b in starts]), nat.get("startup", "n/a"),
                  "%.2f" % statistics.median([g[0] for g in games]),
                  "%.2f" % nat["play"] if "play" in nat else "n/a",
                  spread([g[1] for g in games]), spread([g[2] for g in games])), flush=True)
    if not args.no_lighthouse and not args.engines_only:
        print("  Lighthouse, mobile, as the folder lies: %s" % lighthouse(False), flush=True)
        print("  Lighthouse, mobile, gzipping host:      %s" % lighthouse(True))
    print("load average at the end %s; %.0f s in all" % (" ".join("%.1f" % v for v in os.getloadavg()),
                                                           time.time() - started))


main()
