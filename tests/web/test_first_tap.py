# On a phone the first tap starts the sound. Browsers let a page's audio
# start only on the player's press, and Chromium counts a touch as one at its
# end, not at its start: a page that asks only on the finger's way down stays
# silent until the second tap. Here the sound is held (not running) until one
# real tap through the browser's touch input, and runs after it.
from webtest import Web

STATE = """
const a = window.veldrak && window.veldrak.audio;
return a && a.context ? a.context.state : null;"""

with Web("first-tap") as w:
    w.ref("mainmenu", "mainmenu")
    w.cdp("Emulation.setDeviceMetricsOverride", width=844, height=390, deviceScaleFactor=2, mobile=True)
    w.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    w.open()
    w.wait_shows("mainmenu")
    w.wait_rests(10)
    before = w.js(STATE)
    if before == "running":
        w.fail("the sound runs before any press: this browser does not hold it back, and the test shows nothing")
    w.tap(10, 10)
    w.wait("the sound to run after the first tap", lambda: w.js(STATE) == "running")
    w.wait_shows("mainmenu")
    w.log("the sound was %s before the first tap and runs after it" % (before or "not made"))
