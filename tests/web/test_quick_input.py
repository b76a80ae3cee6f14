# Presses shorter than a frame count once. Browsers hand a page a press and
# its release together when both came while the game rested, so the game
# never sees the button down unless the press is held for it. Here a press
# and its release come in one task of the page (nothing of the game runs
# between them), from the mouse and from a finger: on Start and on Continue
# each takes its screen, and in play each calls down exactly one bolt, heard
# once, with the button free again for the next one. A real tap through the
# browser's touch input (DevTools) also counts, and the first tap of all
# starts the sound. A press, its release and a new press in one task leave
# the button down: held onto the prologue's Continue, it takes it (the
# screens act while the button is down). A finger held down does not hold the
# game up: Chromium holds back a page's timers for a while after a touch
# begins, and the game's frames go on through it as under a mouse press.
from webengine import TOUCH
from webtest import ENGINE, Web

AIM_Y = 100

with Web("quick-input") as w:
    # Sound only from a press, as on a device.
    w.audio_policy("strict")
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.wait_shows("mainmenu")
    # The first press is a real tap on nothing: it alone must start the sound
    # (Chromium lets a touch start it only at its end), or no bolt is heard.
    # An engine without touch input here (WebKitGTK) clicks instead.
    if TOUCH[ENGINE]:
        w.tap(10, 10)
    else:
        w.log("no touch input in %s: the first press is a quick click" % w.engine)
        w.quick_click(10, 10)
    w.wait("the first tap to start the sound", lambda: w.js("return window.veldrakSound.state() === 1"))
    w.tap_audio()
    w.wait_rests(10)
    w.wait_shows("mainmenu")
    w.into_play(start=lambda x, y: w.together(x, y, "mouse"), go_on=lambda x, y: w.together(x, y, "touch"))
    w.log("a press and release together took Start (mouse) and Continue (touch)")
    w.wait_rests(60)
    found, _ = w.bursts()
    if found:
        w.fail("the press that left the prologue was heard: %s" % found)

    presses = (("mouse", lambda: w.together(600, AIM_Y, "mouse")),
               ("touch", lambda: w.together(600, AIM_Y, "touch")),
               ("mouse", lambda: w.together(600, AIM_Y, "mouse")),
               ("real tap", lambda: w.tap(600, AIM_Y)) if TOUCH[ENGINE] else
               ("quick click", lambda: w.quick_click(600, AIM_Y)))
    for n, (how, act) in enumerate(presses, 1):
        act()
        w.wait("the bolt of press %d (%s) to be heard and end" % (n, how), lambda: w.bursts_settled(n))
        w.log("press %d (%s): one bolt, heard once" % (n, how))
        # Past the bolt and its cooldown (40 frames).
        w.wait_rests(90)
        found, _ = w.bursts()
        if len(found) != n:
            w.fail("after press %d (%s) the page's sound holds %d sounds: %s" % (n, how, len(found), found))

with Web("quick-input-held") as w:
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.wait_shows("mainmenu")
    w.together(400, 128, types=("pointermove", "pointerdown", "pointerup", "pointerdown"))
    w.wait_shows("prologue")
    w.wait_rests(10)
    w.wait_shows("prologue")
    # Still held: moved onto Continue, without a new press.
    w.together(400, 208, types=("pointermove",))
    w.wait("the play field with the button held onto Continue", w.field_shown)
    w.together(400, 208, types=("pointerup",))
    w.log("press, release, press in one task: the button stays down and takes Continue when moved onto it")

# The game's frames over the browser's next animation frames after a press
# begins, the press held meanwhile: a finger's beside a mouse button's, in the
# same run, so that a busy machine slows both alike.
HELD = """
const [frames] = arguments;
const seen = window.__held = [];
document.getElementById("screen").addEventListener("pointerdown", () => {
  const start = window.veldrak.rests();
  const look = () => {
    seen.push(window.veldrak.rests() - start);
    if (seen.length < frames) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}, { once: true, passive: true });"""
FRAMES = 8

if not TOUCH[ENGINE]:
    print("web[%s quick-input-touch-held]: skipped: no touch input in %s here" % (ENGINE, ENGINE))
    raise SystemExit(0)
with Web("quick-input-touch-held") as w:
    w.ref("mainmenu", "mainmenu")
    w.open()
    w.wait_shows("mainmenu")
    x, y = w.page_point(10, 10)
    ran = {}
    for kind in ("mouse", "touch", "mouse", "touch"):
        w.js(HELD, FRAMES)
        if kind == "mouse":
            w.press(10, 10)
        else:
            w.browser.finger("down", x, y)
        w.wait("%d animation frames with the %s held" % (FRAMES, kind),
               lambda: len(w.js("return window.__held")) >= FRAMES)
        if kind == "mouse":
            w.release(10, 10)
        else:
            w.browser.finger("up", x, y)
        ran[kind] = min(ran.get(kind, FRAMES * 9), w.js("return window.__held")[-1])
        w.wait_rests(10)
    w.log("game frames in %d animation frames with the button held: mouse %d, finger %d"
          % (FRAMES, ran["mouse"], ran["touch"]))
    if ran["touch"] < ran["mouse"] - 2:
        w.fail("a finger held down held the game up: %d frames in %d animation frames, %d under the mouse"
               % (ran["touch"], FRAMES, ran["mouse"]))
