# A whole game by a gamepad alone, the page's Gamepad API given a standard
# pad held by the test and plugged in after the page loaded: the left stick
# brings the pointer onto Start, the bottom face button (A) takes it; the
# d-pad brings it onto the prologue's Continue, A takes it; in play A calls a
# bolt, and A held for well over the bolt's cooldown calls one bolt only;
# Back ends the game; the stick and A take the score screen's Continue and
# then Quit, which ends the program. Moving the pointer watches where the
# game put it and which button it is on.
from webtest import Web

STICK, DPAD = "stick", "d-pad"
A, BACK = 0, 8
UP, DOWN, LEFT, RIGHT = 12, 13, 14, 15


def sign(v):
    return (v > 0) - (v < 0)


def steer(w, how, gx, gy, button):
    """Moves the pointer by the stick or the d-pad near (gx, gy), the middle of BUTTON,
    until it rests on BUTTON with the pad let go."""
    # A first push, so that the page knows where the game has the pointer.
    w.pad((0.7, 0.7) if how == STICK else (0, 0), () if how == STICK else (DOWN, RIGHT))
    w.wait("the pad to move the pointer", lambda: w.game_pointer()[2])
    w.pad()

    def near():
        x, y, _ = w.game_pointer()
        dx, dy = gx - x, gy - y
        if abs(dx) <= 24 and abs(dy) <= 6:
            w.pad()
            return True
        dx, dy = sign(dx) if abs(dx) > 24 else 0, sign(dy) if abs(dy) > 6 else 0
        if how == STICK:
            w.pad((0.7 * dx, 0.7 * dy))
        else:
            w.pad((0, 0), [b for b, on in ((LEFT, dx < 0), (RIGHT, dx > 0), (UP, dy < 0), (DOWN, dy > 0)) if on])
        return False

    def rests_on():
        w.wait("the %s to bring the pointer near %s" % (how, (gx, gy)), near)
        w.wait_rests(5)
        return near() and w.game_call("PointerButton") == button

    w.wait("the pointer to rest on button %d (it is at %s)" % (button, w.game_pointer()), rests_on)


def press(w, button, frames=3):
    w.pad((0, 0), (button,))
    w.wait_rests(frames)
    w.pad()


with Web("pad") as w:
    w.add_pad()
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.wait_shows("mainmenu")
    steer(w, STICK, 400, 128, 0)
    press(w, A)
    w.wait_shows("prologue")
    w.log("the stick and A took Start")
    steer(w, DPAD, 400, 208, 0)
    press(w, A)
    w.wait("the play field", w.field_shown)
    w.log("the d-pad and A took Continue")

    # The page's sound starts at a press the browser counts, which an
    # injected pad's is not: a key the game does not read.
    w.stroke("Letter")
    w.tap_audio()
    # Into the sky, where the bolts are counted on the canvas.
    steer(w, STICK, 600, 100, -1)
    w.watch_bolts(*w.game_pointer()[:2])
    press(w, A)
    w.wait("the bolt of A to be heard and end", lambda: w.bursts_settled(1))
    w.wait_rests(60)
    press(w, A, frames=120)
    w.wait("the bolt of A held to be heard and end", lambda: w.bursts_settled(2))
    w.wait_rests(90)
    found, _ = w.bursts()
    if len(found) != 2 or w.bolts_counted() != 2:
        w.fail("A, then A held 120 frames, called %d bolts (%d sounds) where 2 were due: %s"
               % (w.bolts_counted(), len(found), found))
    w.log("A: one bolt; A held 120 frames: one bolt")

    press(w, BACK)
    w.wait("the score screen", lambda: w.announcement().startswith("Game over."))
    steer(w, STICK, 400, 208, 0)
    press(w, A)
    w.wait_shows("mainmenu")
    steer(w, STICK, 400, 176, 1)
    # The program ends under the press: no frames to count.
    w.pad((0, 0), (A,))
    w.wait("the end screen", lambda: w.note() and "Thank you for playing" in w.note())
    w.log("Back ended the game; the stick and A took Continue and Quit: the end screen")
