# Every screen shape: phones upright and on their side (touch, the device's
# own width), display scaling of 125 %, 150 % and 200 %, a screen too small
# even for 1x, and a phone turned while the game runs. Each time the whole
# picture is inside the visual viewport above the licence line, each game
# pixel covers the same whole number of device pixels (the largest that fits;
# below 1x the smallest even shrink), the page's screenshot in device pixels
# shows exactly the canvas's pixels that way, a phone upright is told to turn,
# and a tap on the Start button's first pixel hits it where one on the pixel
# before it does not.
import base64

from webtest import Web, png_rgb

# (what, CSS width, height, device pixel ratio, a phone, load anew, device
# pixels per game pixel (negative: a shrink by that much), told to turn)
CASES = [
    ("phone upright", 390, 844, 3, True, True, 1, True),
    ("the phone turned on its side", 844, 390, 3, True, False, 3, False),
    ("phone on its side", 844, 390, 3, True, True, 3, False),
    ("scaling 125 %", 1280, 600, 1.25, False, True, 2, False),
    ("scaling 150 %", 1280, 600, 1.5, False, True, 2, False),
    ("scaling 200 %", 1000, 500, 2, False, True, 2, False),
    ("a small window", 300, 400, 1, False, True, -4, True),
]

BOX = """
const c = document.getElementById('screen').getBoundingClientRect();
const f = document.querySelector('footer').getBoundingClientRect();
const v = window.visualViewport;
return [c.left, c.top, c.width, c.height, f.top, v.width, v.height, v.scale, window.innerWidth,
        !document.getElementById('turn').hidden];"""


def check_pixels(w, dpr, k, left, top):
    """The screenshot, in device pixels, shows each game pixel as a k x k
    block of its colour (for a shrink by n, one pixel of each n x n)."""
    shot = base64.b64decode(w.cdp("Page.captureScreenshot", format="png")["data"])
    _, _, rows = png_rgb(shot)
    canvas = w.t + "/canvas.ppm"
    w.dump(canvas)
    with open(canvas, "rb") as f:
        pixels = f.read()[len(b"P6\n800 320\n255\n"):]
    x0, y0 = round(left * dpr), round(top * dpr)
    bad = 0
    if k > 0:
        for gy in range(0, 320, 7):
            for gx in range(0, 800, 7):
                want = pixels[3 * (gy * 800 + gx):3 * (gy * 800 + gx) + 3]
                for dy in range(k):
                    row = rows[y0 + gy * k + dy]
                    for dx in range(k):
                        x = x0 + gx * k + dx
                        bad += row[3 * x:3 * x + 3] != want
    else:
        n = -k
        for y in range(320 // n):
            for x in range(800 // n):
                have = rows[y0 + y][3 * (x0 + x):3 * (x0 + x) + 3]
                block = {pixels[3 * (gy * 800 + gx):3 * (gy * 800 + gx) + 3]
                         for gy in range(y * n, y * n + n) for gx in range(x * n, x * n + n)}
                bad += have not in block
    if bad:
        w.fail("%d device pixels differ from the game pixels they show" % bad)


with Web("screens") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    for what, width, height, dpr, phone, anew, k, turn in CASES:
        w.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=dpr, mobile=phone,
              screenOrientation={"type": "portraitPrimary" if height > width else "landscapePrimary",
                                 "angle": 0 if height > width else 90})
        w.cdp("Emulation.setTouchEmulationEnabled", enabled=phone, maxTouchPoints=5)
        if anew:
            w.open()
        w.wait_shows("mainmenu")
        cw_want = 800 * k / dpr if k > 0 else 800 / -k / dpr

        def settled():
            b = w.js(BOX)
            return b if abs(b[2] - cw_want) < 0.05 else None
        try:
            box = w.wait("the picture's new size", settled)
        except Exception:
            box = w.js(BOX)
            w.fail("%s: the picture is %gx%g CSS px, where %d device pixels per game pixel are %g"
                   % (what, box[2], box[3], k, cw_want))
        left, top, cw, ch, footer_top, vw, vh, vscale, inner, told = box
        if vscale != 1 or inner != width:
            w.fail("%s: the page is laid out %d CSS px wide (zoom %g), not at the screen's %d" % (what, inner, vscale, width))
        if left < 0 or top < 0 or left + cw > vw + 0.01 or top + ch > footer_top + 0.01:
            w.fail("%s: the picture at %g,%g %gx%g is not inside %gx%g above the licence line at %g"
                   % (what, left, top, cw, ch, vw, vh, footer_top))
        # Layout keeps 1/64 CSS px: within that of a device pixel.
        if abs(left * dpr - round(left * dpr)) > 0.05 or abs(top * dpr - round(top * dpr)) > 0.05:
            w.fail("%s: the picture starts between device pixels (%g, %g)" % (what, left * dpr, top * dpr))
        if told != turn:
            w.fail("%s: the page %s to turn the device" % (what, "asks" if told else "does not ask"))
        check_pixels(w, dpr, k, left, top)
        # A tap (a click where there is no touch) on Start's first pixel and the one before it.
        act = w.tap if phone else w.click
        if k > 0:
            act(320, 128)
            w.wait_rests(30)
            w.wait_shows("mainmenu")
        act(321 if k > 0 else 400, 128)
        w.wait_shows("prologue")
        w.log("%s: %gx%g CSS px at %g,%g, %s, %s" % (what, cw, ch, left, top,
              "%d device pixels per game pixel" % k if k > 0 else "shrunk by %d" % -k,
              "told to turn" if told else "not told to turn"))
        # Back to the main menu for the next shape, the page kept.
        w.driver.refresh()
