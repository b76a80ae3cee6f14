# Where the engine has touch input: Chromium (DevTools) and Firefox (BiDi).
# Presses with no hold at all count on every screen and in play: a click
# whose press and release the browser gets back to back (0 ms held) and a
# tap whose finger lifts at once, each through the browser's own input. Two
# rounds take Start, Continue and the score screen's Continue once by each;
# in play each calls one bolt, heard once, and a mouse button held for well
# over the bolt's cooldown calls one bolt only; the last click takes Quit.
from webtest import Web

AIM_Y = 100

with Web("instant") as w:
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.wait_shows("mainmenu")
    heard = 0
    for round, (first, then) in enumerate(((w.quick_click, w.tap), (w.tap, w.quick_click)), 1):
        first(400, 128)
        w.wait_shows("prologue")
        then(400, 208)
        w.wait("the play field", w.field_shown)
        if round == 1:
            w.tap_audio()
            w.move(600, AIM_Y)
            w.watch_bolts(600, AIM_Y)
            for how, act in (("click", w.quick_click), ("tap", w.tap),
                             ("held", lambda x, y: w.click(x, y, hold=2.0))):
                act(600, AIM_Y)
                heard += 1
                w.wait("the bolt of the %s to be heard and end" % how, lambda: w.bursts_settled(heard))
                w.wait_rests(90)
                found, _ = w.bursts()
                if len(found) != heard:
                    w.fail("after the %s the page's sound holds %d sounds: %s" % (how, len(found), found))
                if w.bolts_counted() != heard:
                    w.fail("after the %s %d bolts fell where %d were due" % (how, w.bolts_counted(), heard))
            w.log("in play an instant click and a tap call a bolt each, a button held 2 s one")
        w.key("Escape", 27)
        w.wait("the score screen", lambda: w.announcement().startswith("Game over."))
        score = int(w.announcement().split()[3].rstrip("."))
        w.ref("score%d" % score, "scorescreen", score)
        w.wait_shows("score%d" % score)
        then(400, 208)
        w.wait_shows("mainmenu")
        w.log("round %d: %s on Start, %s on Continue and on the score screen's Continue"
              % (round, first.__name__, then.__name__))
    w.quick_click(400, 176)
    w.wait("the end screen", lambda: w.note() and "Thank you for playing" in w.note())
    w.log("an instant click took Quit")
