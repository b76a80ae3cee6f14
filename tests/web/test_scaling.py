# The 800 x 320 picture at the largest whole scale that fits the window (the
# licence line below it), 1x, 2x and 3x for viewports that fit them, centred
# and crisp: on the page's own screenshot every game pixel is a k x k block of
# its colour in the canvas; the cursor is the game's pointer picture at that
# scale. A click at a scaled position lands on the same
# game pixel: the Start button reaches from x 321 to 479, so a click on game
# pixel 320 leaves the main menu as it is and one on 321 opens the prologue.
import base64
import re

from webtest import DAT, Web, png_rgb

# (the scale, the viewport): each just big enough, and one a pixel too narrow for 2x.
SIZES = [(1, 800, 344), (2, 1700, 720), (3, 2400, 984), (1, 1599, 900)]


def check_cursor(w, scale):
    """The canvas's cursor is the datafile's pointer picture as the game sets
    it, at the canvas's scale: its size, k x k blocks, the mask colour clear
    and every other pixel the picture's own colour."""
    css = w.js("return getComputedStyle(document.getElementById('screen')).cursor")
    m = re.match(r'url\("data:image/png;base64,([^"]+)"\) (\d+) (\d+), ', css)
    if not m:
        w.fail("the canvas's cursor is %r, not the game's pointer picture" % css[:80])
    cw, ch, rows = png_rgb(base64.b64decode(m.group(1)), alpha=True)
    pw, ph = w.pointer_size
    k = scale
    while k > 1 and max(pw, ph) * k > 128:
        k -= 1
    if (cw, ch) != (pw * k, ph * k):
        w.fail("the cursor is %dx%d where the pointer picture is %dx%d at %dx" % (cw, ch, pw, ph, k))
    # The pointer picture as ARGB words, the mask colour 0 (refpic cursor).
    picture = [[int(v, 16) for v in line.split()] for line in w.refpic("cursor", DAT).splitlines()[1:]]
    opaque = clear = 0
    for y in range(ch):
        for x in range(cw):
            px = rows[y][4 * x:4 * x + 4]
            if px != rows[y - y % k][4 * (x - x % k):4 * (x - x % k) + 4]:
                w.fail("the cursor at %dx is not made of %dx%d blocks" % (k, k, k))
            want = picture[y // k][x // k]
            if want == 0 and px[3] == 0:
                clear += 1
            elif want != 0 and px == bytes([(want >> 16) & 255, (want >> 8) & 255, want & 255, 255]):
                opaque += 1
            else:
                w.fail("the cursor's pixel %d,%d at %dx is %s where the pointer picture has %08x"
                       % (x, y, k, list(px), want))
    if not opaque or not clear:
        w.fail("the cursor has %d opaque and %d clear pixels" % (opaque, clear))
    return k, opaque, int(m.group(2)), int(m.group(3))


with Web("scaling") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    for scale, width, height in SIZES:
        w.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        w.open()
        w.wait_shows("mainmenu")
        box = w.js("""
            const c = document.getElementById('screen').getBoundingClientRect();
            const s = document.getElementById('stage').getBoundingClientRect();
            const f = document.querySelector('footer').getBoundingClientRect();
            return [c.left, c.top, c.width, c.height, s.left, s.top, s.width, s.height,
                    window.innerWidth, window.innerHeight, f.top,
                    getComputedStyle(document.getElementById('screen')).imageRendering];""")
        cl, ct, cw, ch, sl, st, sw, sh, vw, vh, footer_top, rendering = box
        w.log("viewport %dx%d: the canvas is %gx%g at %g,%g" % (vw, vh, cw, ch, cl, ct))
        if (cw, ch) != (800 * scale, 320 * scale):
            w.fail("in a %dx%d viewport the canvas is %gx%g, not %dx" % (vw, vh, cw, ch, scale))
        if cw > sw or ch > sh or ct + ch > footer_top:
            w.fail("the canvas (%gx%g) does not fit the space above the licence line (%gx%g)" % (cw, ch, sw, sh))
        if 800 * (scale + 1) <= sw and 320 * (scale + 1) <= sh:
            w.fail("the canvas is %dx where %dx fits (%gx%g)" % (scale, scale + 1, sw, sh))
        if abs((cl - sl) - (sw - cw) / 2) > 1 or abs((ct - st) - (sh - ch) / 2) > 1:
            w.fail("the canvas is not centred: at %g,%g in %gx%g at %g,%g" % (cl, ct, sw, sh, sl, st))
        if rendering != "pixelated":
            w.fail("the canvas is scaled with image-rendering %r, not pixelated" % rendering)

        # Crisp: the screenshot's k x k blocks are the canvas's pixels.
        shot = base64.b64decode(w.cdp("Page.captureScreenshot", format="png")["data"])
        sw_, sh_, rows = png_rgb(shot)
        canvas = w.t + "/canvas.ppm"
        w.dump(canvas)
        with open(canvas, "rb") as f:
            pixels = f.read()[len(b"P6\n800 320\n255\n"):]
        bad = 0
        for gy in range(0, 320, 7):
            for gx in range(0, 800, 7):
                want = pixels[3 * (gy * 800 + gx):3 * (gy * 800 + gx) + 3]
                for dy in range(scale):
                    row = rows[int(ct) + gy * scale + dy]
                    for dx in range(scale):
                        x = int(cl) + gx * scale + dx
                        if row[3 * x:3 * x + 3] != want:
                            bad += 1
        if bad:
            w.fail("at %dx, %d screen pixels differ from the canvas pixel they show (smoothed, or shown otherwise than the canvas holds them)" % (scale, bad))

        k, opaque, hx, hy = check_cursor(w, scale)
        w.log("%dx: the cursor is the pointer picture at %dx (%d opaque pixels, focus %d,%d)" % (scale, k, opaque, hx, hy))

        w.click(320, 128)
        w.wait_rests(30)
        w.wait_shows("mainmenu")
        w.click(321, 128)
        w.wait_shows("prologue")
        w.log("%dx: centred, crisp, and a click on game pixel 320 misses Start where 321 hits it" % scale)
