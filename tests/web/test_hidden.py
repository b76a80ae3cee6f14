# The tab hidden during play and shown again: the game goes on at its own
# pace afterwards (no race to catch up, no hang), the canvas shows the play
# field, a bolt is still heard, and Escape still ends the game.
import time

from webtest import Web

AIM_Y = 100
REST_MS = 14


def pace(w, seconds=3.0):
    """Frames and milliseconds of the page's own clock over SECONDS."""
    now = "return [window.veldrak ? window.veldrak.rests() : 0, performance.now()]"
    r0, t0 = w.js(now)
    time.sleep(seconds)
    r1, t1 = w.js(now)
    return r1 - r0, t1 - t0


with Web("hidden") as w:
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.wait_shows("mainmenu")
    # The page makes its sound at the player's first press: a click on nothing.
    w.click(10, 10)
    w.tap_audio()
    w.into_play()
    w.js("window.__seen = [];"
         "document.addEventListener('visibilitychange', () => window.__seen.push(document.visibilityState));")
    before = pace(w)
    w.hide()
    time.sleep(3)
    w.show()
    seen = w.wait("the page to be shown again", lambda: (lambda s: s if s[-1:] == ["visible"] else None)(
        w.js("return window.__seen")))
    if "hidden" not in seen:
        w.fail("the game's tab was never hidden: %s" % seen)
    frames, ms = pace(w)
    after = frames * 1000 / ms
    before = before[0] * 1000 / before[1]
    w.log("frames a second: %.1f before hiding, %.1f after showing again" % (before, after))
    # No race to catch up: every frame still rests, so no more frames than
    # rests fit. No hang nor a page left throttled (a frame a second): a busy
    # machine's pace wanders by half either way between two looks, these are
    # off by far more.
    if frames > ms / REST_MS + 1:
        w.fail("after being shown again the game ran %d frames in %.0f ms, more than its rests allow" % (frames, ms))
    if after < before / 3:
        w.fail("after being shown again the game runs at %.1f frames a second, where it ran at %.1f" % (after, before))

    # Status bar and statue region still drawn as the native picture (numbers aside).
    last = w.t + "/shown.ppm"
    w.dump(last)
    d = w.diff(last, w.refs["field"], 100, 0, 600, 64)
    if d[0] != 0:
        w.fail("after being shown again the status bar differs from the native picture in %s" % d)

    w.click(600, AIM_Y)
    w.wait("the bolt after showing again to be heard and end", lambda: w.bursts_settled(1))
    w.log("a bolt after showing again is heard once")
    w.key("Escape", 27)
    w.wait("the score screen", lambda: w.dump(last) and w.number(last, "scorescreen", 384, 157, 99) >= 0)
    w.log("Escape still ends the game")
