# The frame period in the browser, a figure for docs/web.md beside the native
# ones (not a pass or fail on time): the page's count of frames against its
# clock over a few seconds on the main menu and in play, and the first drawn
# frame from a warm load. It fails only when the page never draws or the game
# never rests.
import statistics

from webtest import Web

WINDOWS, SECONDS = 4, 2


def period(w):
    samples = w.periods(WINDOWS, SECONDS)
    return statistics.median(samples), min(samples), max(samples)


with Web("frame-period") as w:
    w.ref("mainmenu", "mainmenu")
    w.open()
    w.wait_shows("mainmenu")
    menu = period(w)
    firsts = []
    for _ in range(5):
        w.driver.refresh()
        w.wait_shows("mainmenu")
        firsts.append(w.js("return window.veldrak.firstDrawn()"))
    w.into_play()
    play = period(w)
    w.log("frame period, ms (median of %d spans of %d s, min, max): main menu %.2f (%.2f-%.2f), "
          "play %.2f (%.2f-%.2f)" % ((WINDOWS, SECONDS) + menu + play))
    w.log("first drawn frame from a warm load: median %.0f ms (%s)" % (statistics.median(firsts),
          ", ".join("%.0f" % f for f in firsts)))
