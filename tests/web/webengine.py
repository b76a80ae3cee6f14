# The browser engines the web tests run in, each behind one small face that
# webtest.py's Web uses: a Selenium-like driver (get, refresh, execute_script,
# execute_async_script, windows, save_screenshot), the player's
# hands as the engine's own trusted input, scripts run before a page's, and
# the console.
#
#   chromium  Debian's Chromium headless, Selenium and chromedriver; input
#             through the DevTools protocol, which alone emulates devices
#   firefox   Debian's Firefox ESR headless, driven over its own WebDriver
#             BiDi WebSocket (Debian has no geckodriver): BidiDriver below
#   webkit    Debian's WebKitGTK MiniBrowser through WebKitWebDriver and
#             Selenium, on the X server run.sh starts; it runs no script
#             before a page, so the test's server writes one into the page
import base64
import glob
import json
import math
import os
import shutil
import subprocess
import time

from selenium.common.exceptions import JavascriptException, TimeoutException, WebDriverException

ENGINES = ("chromium", "firefox", "webkit")
# Whether the engine runs a script of the test's before a page's own.
PRELOADS = {"chromium": True, "firefox": True, "webkit": False}
# Whether the engine has touch input here (WebKitGTK's driver has none).
TOUCH = {"chromium": True, "firefox": True, "webkit": False}
# Whether a script of the test's runs in a page whose load the driver gave up
# on: WebKitGTK's driver waits for the load's end before every script.
UNENDED = {"chromium": True, "firefox": True, "webkit": False}

# WebDriver's key values for the keys the tests press that are no character.
KEYS = {
    "Escape": "\ue00c", "Tab": "\ue004", "Enter": "\ue007", "Alt": "\ue00a", "Control": "\ue009",
    "Shift": "\ue008", "PageUp": "\ue00e", "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011",
    "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
    "F5": "\ue035", "F11": "\ue03b", "F12": "\ue03c",
}
MODIFIER_KEYS = ((1, "\ue00a"), (2, "\ue009"), (8, "\ue008"))


def pointer_actions(kind, x, y):
    """A move to (x, y), and the press or release there: WebDriver presses
    where the pointer is, DevTools where it is told. The point is floored to
    a whole CSS pixel, as a mouse at scale 1 gives: WebKitGTK's driver takes
    no other, and Firefox rounds a half pixel up, into the next game pixel."""
    x, y = math.floor(x), math.floor(y)
    found = [{"type": "pointerMove", "x": x, "y": y, "duration": 0, "origin": "viewport"}]
    if kind != "move":
        found.append({"type": "pointerDown" if kind == "down" else "pointerUp", "button": 0})
    return found


class Engine:
    """What every engine has; each below fills in its own."""
    touch = False

    def key_actions(self, kind, key, modifiers):
        """WebDriver key actions for KEY going down or up, with the modifiers
        MODIFIERS names pressed around it unless the test holds them itself.
        A key sent down again while down is the browser's repeat."""
        if not hasattr(self, "pressed"):
            self.pressed, self.around = set(), {}
        value = KEYS.get(key, key)
        if kind == "down":
            held = [v for bit, v in MODIFIER_KEYS if modifiers & bit and v != value and v not in self.pressed]
            self.around.setdefault(value, held)
            self.pressed.update(held + [value])
            return [{"type": "keyDown", "value": v} for v in held + [value]]
        held = self.around.pop(value, [])
        self.pressed.difference_update(held + [value])
        return [{"type": "keyUp", "value": v} for v in [value] + held[::-1]]

    def preload(self, script):
        return False

    def console(self):
        return []

    def finger(self, kind, x, y):
        raise WebDriverException("%s has no touch input here" % self.name)

    def hide(self):
        """The page hidden as by another tab in front of it; show() brings it back."""
        self.shown = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")

    def show(self):
        self.driver.switch_to.window(self.shown)


# --- Chromium ------------------------------------------------------------------


class Chromium(Engine):
    name = "chromium"
    touch = True

    def __init__(self, scratch, size, limit):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(scratch, "profile"), "--window-size=%d,%d" % size]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        for f in flags:
            options.add_argument(f)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service("/usr/bin/chromedriver", log_path=os.path.join(scratch, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def preload(self, script):
        self.cdp("Page.addScriptToEvaluateOnNewDocument", source=script)
        return True

    def console(self):
        return self.driver.get_log("browser")

    # HELD: a move with the left button down. WebDriver's engines below know
    # it from the press, as their input state keeps it.
    def mouse(self, kind, x, y, held=False):
        types = {"move": "mouseMoved", "down": "mousePressed", "up": "mouseReleased"}
        if kind == "move":
            self.cdp("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, buttons=1 if held else 0)
        else:
            self.cdp("Input.dispatchMouseEvent", type=types[kind], x=x, y=y, button="left",
                     buttons=1 if kind == "down" else 0, clickCount=1)

    def key(self, kind, key, code, number, modifiers, repeat=False):
        self.cdp("Input.dispatchKeyEvent", type="rawKeyDown" if kind == "down" else "keyUp", key=key, code=code,
                 windowsVirtualKeyCode=number, modifiers=modifiers, autoRepeat=repeat)

    def finger(self, kind, x, y):
        if kind == "down":
            self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        else:
            self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def quit(self):
        self.driver.quit()


# --- WebKitGTK -------------------------------------------------------------------


class WebKit(Engine):
    name = "webkit"

    def __init__(self, scratch, size, limit):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        options = Options()
        found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser"))
        if not found:
            raise WebDriverException("no WebKitGTK MiniBrowser (package libwebkit2gtk-4.1-0)")
        options.binary_location = found[0]
        # Without it the browser never answers the driver, and the session hangs.
        options.add_argument("--automation")
        # Selenium's defaults for it are older than W3C's and match no session.
        for old in ("version", "platform"):
            options._caps.pop(old, None)
        self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options,
                                          service_log_path=os.path.join(scratch, "webkitdriver.log"))
        self.driver.set_window_rect(0, 0, *size)

    def actions(self, source):
        self.driver.execute("actions", {"actions": [source]})

    # A tab of MiniBrowser's opens as a window beside the page's, which stays
    # visible: the page's own window is minimized instead.
    def hide(self):
        self.rect = self.driver.get_window_rect()
        self.driver.minimize_window()

    def show(self):
        self.driver.set_window_rect(**self.rect)

    def mouse(self, kind, x, y, held=False):
        self.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": pointer_actions(kind, x, y)})

    def key(self, kind, key, code, number, modifiers, repeat=False):
        self.actions({"type": "key", "id": "keyboard", "actions": self.key_actions(kind, key, modifiers)})

    def quit(self):
        self.driver.quit()


# --- Firefox, over WebDriver BiDi ------------------------------------------------

# Firefox's own prefs for a browser under automation (remote.prefs.recommended)
# cover updates, first runs and the like; these are the tests' own.
FIREFOX_PREFS = {
    # Sound without a press, as headless Chromium's: the tests' audio policy is the rule.
    "media.autoplay.default": 0,
    "media.autoplay.block-webaudio": False,
    # No sound server here: a stand-in output that runs the audio graph at its rate.
    "media.cubeb.force_mock_context": True,
    "full-screen-api.allow-trusted-requests-only": False,
    "full-screen-api.warning.timeout": 0,
    "browser.sessionstore.resume_from_crash": False,
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
}


def bidi_value(v):
    if v is None:
        return {"type": "null"}
    if isinstance(v, bool):
        return {"type": "boolean", "value": v}
    if isinstance(v, (int, float)):
        return {"type": "number", "value": v}
    if isinstance(v, str):
        return {"type": "string", "value": v}
    if isinstance(v, (list, tuple)):
        return {"type": "array", "value": [bidi_value(i) for i in v]}
    if isinstance(v, dict):
        return {"type": "object", "value": [[k, bidi_value(i)] for k, i in v.items()]}
    raise WebDriverException("cannot send %r to the page" % (v,))


def python_value(r):
    kind = r.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return r["value"]
    if kind == "number":
        v = r["value"]
        return float(v) if isinstance(v, str) else v  # NaN, Infinity, -0
    if kind == "array":
        return [python_value(i) for i in r.get("value", [])]
    if kind == "object":
        return {k if isinstance(k, str) else python_value(k): python_value(i) for k, i in r.get("value", [])}
    return r


class BidiSwitch:
    def __init__(self, driver):
        self.driver = driver

    def new_window(self, kind="tab"):
        d = self.driver
        d.context = d.send("browsingContext.create", {"type": kind})["context"]
        d.send("browsingContext.setViewport", {"context": d.context, "viewport": d.viewport})

    def window(self, handle):
        self.driver.context = handle
        self.driver.send("browsingContext.activate", {"context": handle})


class BidiDriver:
    """As much of Selenium's driver as the tests use, over one BiDi WebSocket."""

    def __init__(self, engine, url, size):
        import websocket

        self.engine = engine
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next = 0
        self.logged = []
        self.script_timeout = 60
        self.page_load_timeout = 60
        self.viewport = {"width": size[0], "height": size[1]}
        self.send("session.new", {"capabilities": {"alwaysMatch": {
            "acceptInsecureCerts": True, "unhandledPromptBehavior": {"default": "ignore"}}}})
        self.send("session.subscribe", {"events": ["log.entryAdded", "browsingContext.navigationStarted",
                                                   "browsingContext.load", "browsingContext.navigationFailed"]})
        # Contexts whose page started loading anew and has not loaded yet.
        self.navigating = set()
        self.context = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
        self.send("browsingContext.setViewport", {"context": self.context, "viewport": self.viewport})
        self.switch_to = BidiSwitch(self)

    def send(self, method, params, timeout=60):
        import websocket

        self.next += 1
        ask = self.next
        self.ws.send(json.dumps({"id": ask, "method": method, "params": params}))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                answer = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutException("%s took over %g s" % (method, timeout))
            if answer.get("id") == ask:
                if answer.get("type") == "error":
                    raise WebDriverException("%s: %s: %s" % (method, answer.get("error"), answer.get("message")))
                return answer["result"]
            self.event(answer)

    def event(self, message):
        kind, params = message.get("method"), message.get("params", {})
        if kind == "browsingContext.navigationStarted":
            self.navigating.add(params["context"])
        elif kind in ("browsingContext.load", "browsingContext.navigationFailed"):
            self.navigating.discard(params["context"])
        elif kind == "log.entryAdded":
            self.logged.append({"level": params.get("level"), "message": params.get("text"),
                                "timestamp": params.get("timestamp")})

    # --- Selenium's names ---------------------------------------------------------

    def set_script_timeout(self, seconds):
        self.script_timeout = seconds

    def set_page_load_timeout(self, seconds):
        self.page_load_timeout = seconds

    def get(self, url):
        try:
            self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"},
                      self.page_load_timeout)
        except TimeoutException:
            # Given up, as a Selenium driver gives up a load: the scripts
            # after it run in the page as far as it came, not after its end.
            self.navigating.discard(self.context)
            raise

    def refresh(self):
        self.send("browsingContext.reload", {"context": self.context, "wait": "complete"}, self.page_load_timeout)

    @property
    def current_window_handle(self):
        return self.context

    def settled(self):
        """Waits out a load the page began (a reload from a click), as a
        Selenium driver does before a script: a script sent meanwhile runs in
        the page being left, and Firefox may then never load the new one."""
        import websocket

        deadline = time.time() + self.page_load_timeout
        while self.context in self.navigating:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutException("the page's load took over %g s" % self.page_load_timeout)
            self.event(message)

    def call(self, declaration, args, wait, timeout):
        self.settled()
        answer = self.send("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [bidi_value(a) for a in args],
            "target": {"context": self.context}, "awaitPromise": wait, "resultOwnership": "none",
            "serializationOptions": {"maxObjectDepth": 20}}, timeout)
        if answer["type"] == "exception":
            d = answer["exceptionDetails"]
            raise JavascriptException("%s (line %s)" % (d.get("text"), d.get("lineNumber")))
        return python_value(answer["result"])

    def execute_script(self, script, *args):
        return self.call("function() {\n%s\n}" % script, args, False, self.script_timeout)

    def execute_async_script(self, script, *args):
        declaration = ("function(...args) { return new Promise((done) => {"
                       " args.push(done); (function() {\n%s\n}).apply(this, args); }); }" % script)
        return self.call(declaration, args, True, self.script_timeout)

    def save_screenshot(self, path):
        shot = self.send("browsingContext.captureScreenshot", {"context": self.context})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        return True

    def get_log(self, kind):
        self.send("session.status", {})  # the events before its answer are read with it
        found, self.logged = self.logged, []
        return found

    def quit(self):
        try:
            self.send("session.end", {}, 10)
        except WebDriverException:
            pass
        self.ws.close()


class Firefox(Engine):
    name = "firefox"
    touch = True

    def __init__(self, scratch, size, limit):
        profile = os.path.join(scratch, "firefox-profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for k, v in FIREFOX_PREFS.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
        self.log = open(os.path.join(scratch, "firefox.log"), "w+")
        env = dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1")
        self.proc = subprocess.Popen(
            [shutil.which("firefox-esr") or "/usr/bin/firefox-esr", "--headless", "--no-remote",
             "--profile", profile, "--remote-debugging-port", "0", "about:blank"],
            stdout=self.log, stderr=subprocess.STDOUT, env=env)
        # Firefox names the port it took: "WebDriver BiDi listening on ws://…".
        url, deadline = None, time.time() + limit
        while url is None:
            self.log.seek(0)
            for line in self.log:
                if "WebDriver BiDi listening on " in line:
                    url = line.split("listening on ")[1].strip()
            if url is None:
                if self.proc.poll() is not None or time.time() > deadline:
                    self.kill()
                    raise WebDriverException("Firefox did not open its WebDriver BiDi port (%s)" % self.log.name)
                time.sleep(0.05)
        try:
            self.driver = BidiDriver(self, url.rstrip("/") + "/session", size)
        except Exception:
            self.kill()
            raise

    def preload(self, script):
        self.driver.send("script.addPreloadScript", {"functionDeclaration": "() => {\n%s\n}" % script})
        return True

    def console(self):
        return self.driver.get_log("browser")

    def actions(self, source):
        self.driver.send("input.performActions", {"context": self.driver.context, "actions": [source]})

    def mouse(self, kind, x, y, held=False):
        self.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": pointer_actions(kind, x, y)})

    def finger(self, kind, x, y):
        self.actions({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                      "actions": pointer_actions(kind, x, y)})

    def key(self, kind, key, code, number, modifiers, repeat=False):
        self.actions({"type": "key", "id": "keyboard", "actions": self.key_actions(kind, key, modifiers)})

    def kill(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.kill()


def start(name, scratch, size, limit):
    engines = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}
    if name not in engines:
        raise WebDriverException("no web engine %r (one of %s)" % (name, ", ".join(ENGINES)))
    return engines[name](scratch, size, limit)
