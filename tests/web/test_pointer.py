# The pointer's game pixel and the button's state where the page can lose
# them. The buttons are strict on all four sides (Start takes rows 113 to
# 143, Continue 193 to 223), so a click on the middle of each edge row hits
# and on the row outside misses: the row is floored, as the column is (a
# rounded row is half a game pixel off at every top and bottom edge). A press
# released outside the picture, and a press held while the page loses the
# focus, leave the button up: the menu takes a button on the button being
# down, so a button left down would take Start at a mere move over it. A
# change of display scaling alone (a window moved to another screen: no
# resize) scales the picture anew, there and back. The sleep's watch after a
# touch ends with it.
from webtest import ENGINE, Web
from webengine import TOUCH


def stays(w, name, frames=30):
    """The canvas still shows NAME after FRAMES of the game's frames."""
    w.wait_rests(frames)
    w.wait_shows(name)


with Web("pointer") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.open()
    w.wait_shows("mainmenu")
    # Rows: above Start misses, Start's last row hits; above Continue misses,
    # Continue's last row hits (the field comes).
    w.click(400, 112)
    stays(w, "mainmenu")
    w.click(400, 143)
    w.wait_shows("prologue")
    w.click(400, 192)
    stays(w, "prologue")
    w.click(400, 223)
    w.wait("the play field", w.field_shown)
    w.log("Start's row 112 misses and 143 hits, Continue's row 192 misses and 223 hits")

with Web("pointer-lost") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.open()
    w.wait_shows("mainmenu")
    # Pressed on the picture, away from the buttons, released beside it.
    left, top, width, height = w.canvas_box()
    # Frames between each step: the game's own look at the button (a press
    # and its release within one frame are held for the next, by design).
    w.move(100, 40)
    w.press(100, 40)
    w.wait_rests(5)
    w.move_to_page(left + width + 20, top + 20, held=True)
    w.release_on_page(left + width + 20, top + 20)
    w.wait_rests(5)
    w.move(400, 128)
    stays(w, "mainmenu")
    w.log("a press released outside the picture leaves the button up")
    # Pressed, and the page loses the focus before the release.
    w.move(100, 40)
    w.press(100, 40)
    w.wait_rests(5)
    w.js("window.dispatchEvent(new FocusEvent('blur'))")
    w.wait_rests(5)
    w.move(400, 128)
    stays(w, "mainmenu")
    w.log("a press held while the page loses the focus is up on return")
    # Let go at last: WebDriver's engines keep the button down till then,
    # and press no new one over it.
    w.release(400, 128)
    w.click(400, 128)
    w.wait_shows("prologue")

# The sleep's watch of the clock after a touch (posted messages, a busy main
# thread) ends with the touch: after a tap, once 150 ms are long past, the
# page posts next to nothing. Sound refused, so that its chunks post nothing.
COUNT_POSTS = """
window.__posts = 0;
const real = MessagePort.prototype.postMessage;
MessagePort.prototype.postMessage = function (...args) { window.__posts++; return real.apply(this, args); };
"""
if not TOUCH[ENGINE]:
    print("web[%s pointer-touch]: skipped: no touch input in %s here" % (ENGINE, ENGINE))
else:
    with Web("pointer-touch") as w:
        w.ref("mainmenu", "mainmenu")
        w.audio_policy("refuse")
        w.before_scripts(COUNT_POSTS)
        w.open()
        w.wait_shows("mainmenu")
        w.tap(100, 40)
        w.wait_rests(30)
        during = w.js("return window.__posts")
        if not during:
            w.fail("the tap's watch of the clock posted nothing: the count is not what was tried")
        w.wait_rests(60)
        after = w.js("return window.__posts") - during
        if after > 10:
            w.fail("long after a tap the page still posts messages: %d in 60 frames" % after)
        w.log("a tap: %d posts while it may hold the timers, %d in the 60 frames after" % (during, after))

# A window moved to a screen of another scaling fires no resize, only the
# change of a resolution media query; browsers under test cannot move a
# window, so the page gets a stand-in for matchMedia's resolution queries and
# devicePixelRatio, and the test moves the window: to 150 % (one device pixel
# per game pixel no longer fits at 1 CSS pixel each) and back.
SCREENS = """
window.__dpr = 1;
Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => window.__dpr });
const realMatch = window.matchMedia.bind(window);
window.__queries = [];
window.matchMedia = (text) => {
  if (!/resolution/.test(text)) return realMatch(text);
  const heard = new Set();
  const query = { media: text, get matches() { return text.includes("(resolution: " + window.__dpr + "dppx)"); },
    addEventListener: (t, f) => heard.add(f), removeEventListener: (t, f) => heard.delete(f),
    addListener: (f) => heard.add(f), removeListener: (f) => heard.delete(f) };
  window.__queries.push([query, heard]);
  return query;
};
window.__moveScreen = (dpr) => {
  window.__dpr = dpr;
  for (const [query, heard] of window.__queries.splice(0)) {
    for (const f of [...heard]) f({ matches: query.matches, media: query.media });
  }
};
"""
with Web("pointer-dpr") as w:
    w.ref("mainmenu", "mainmenu")
    w.before_scripts(SCREENS)
    w.open()
    w.wait_shows("mainmenu")
    scales = [w.js("return veldrak.scale()")]
    for dpr in (1.5, 1):
        w.js("window.__moveScreen(arguments[0])", dpr)
        w.wait("the picture scaled for a screen at %g" % dpr, lambda: w.js("return veldrak.scale()") != scales[-1])
        scales.append(w.js("return veldrak.scale()"))
    if abs(scales[1] - 1 / 1.5) > 1e-6 or scales[2] != scales[0]:
        w.fail("moved to a screen at 150 %% and back, the picture's scale went %s" % scales)
    w.log("moved to a screen at 150 %% and back: the picture's scale %s" % scales)
