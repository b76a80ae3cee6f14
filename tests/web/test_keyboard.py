# A whole game by the keyboard alone, in the order a player meets it: the
# page gives the game the focus; Tab puts the pointer on Start, Enter takes
# it; Tab and Space take the prologue's Continue; in play the arrows move the
# pointer (the game draws it there, and the page hides the system's, which
# no page can move),
# Enter held for well over the bolt's cooldown, the browser repeating it,
# calls one bolt, a Space a second; Escape ends the game, Tab and Enter take
# the score screen's Continue, and Quit ends the program. Each screen's
# announcement is the live region's, the score in it the score screen's. Tab
# leaves the game for the page's own controls past the last button (at once
# in play, where there are none), Shift+Tab past the first, and Tab from the
# page comes back to the game. Keys go through the browser's own input.
import re

from webtest import Web

with Web("keyboard") as w:
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.wait_shows("mainmenu")
    w.wait("the game to have the focus", lambda: w.focused() == "screen")
    w.wait_announced("Main menu. Buttons: Start, Quit.")

    def on_button(n):
        w.wait("the pointer on button %d (it is on %s)" % (n, w.game_call("PointerButton")),
               lambda: w.game_call("PointerButton") == n)

    w.stroke("Tab")
    on_button(0)
    w.tap_audio()
    w.stroke("Enter")
    w.wait_shows("prologue")
    w.wait_announced("Prologue. Button: Continue.")
    w.stroke("Tab")
    on_button(0)
    w.stroke("Space")
    w.wait("the play field", w.field_shown)
    w.wait_announced("Playing. Lightning falls at the pointer; Escape ends the game.")
    w.log("Tab and Enter took Start, Tab and Space Continue")

    x0, y0, _ = w.game_pointer()
    w.hold_key("Left", 0.5)
    w.hold_key("Up", 0.3)
    x1, y1, steered = w.game_pointer()
    if not (x1 < x0 and y1 < y0 and steered):
        w.fail("the arrows did not move the pointer left and up: %s to %s" % ((x0, y0), (x1, y1, steered)))
    cursor = w.js("return getComputedStyle(document.getElementById('screen')).cursor")
    if cursor != "none":
        w.fail("the system's pointer shows over the canvas (%r) where the game draws its own" % cursor[:40])
    w.log("the arrows moved the pointer from %s to %s; the system's hidden over the canvas" % ((x0, y0), (x1, y1)))

    # Down into the sky, where the bolts are counted on the canvas.
    w.wait("the pointer down in the sky", lambda: w.hold_key("Down", 0.05) or w.game_pointer()[1] >= 80)
    x, y, _ = w.game_pointer()
    w.watch_bolts(x, y)
    # Held 100 frames and more, past the cooldown (40): still one bolt.
    w.hold_key("Enter", 2.0)
    w.wait("the bolt of Enter held to be heard and end", lambda: w.bursts_settled(1))
    w.wait_rests(90)
    if w.bolts_counted() != 1:
        w.fail("Enter held called %d bolts" % w.bolts_counted())
    w.stroke("Space")
    w.wait("the bolt of Space to be heard and end", lambda: w.bursts_settled(2))
    w.wait_rests(90)
    if w.bolts_counted() != 2:
        w.fail("Enter held, then Space, called %d bolts" % w.bolts_counted())
    w.log("Enter held: one bolt; Space: one more")

    # No buttons in play: Tab leaves at once, and comes back by Shift+Tab.
    w.stroke("Tab")
    w.wait("Tab in play to leave the game", lambda: w.focused() == "fullscreen")
    w.stroke("Tab", shift=True)
    w.wait("Shift+Tab to come back to the game", lambda: w.focused() == "screen")
    w.wait_rests(10)
    if not w.announcement().startswith("Playing."):
        w.fail("Tab in play ended the game: %r" % w.announcement())

    w.stroke("Escape")
    w.wait("the score screen's announcement",
           lambda: re.fullmatch(r"Game over\. Score: \d+\. Button: Continue\.", w.announcement()))
    score = int(re.search(r"\d+", w.announcement()).group())
    w.ref("score", "scorescreen", score)
    w.wait_shows("score")
    w.log("Escape ended the game: %r, the score screen's score" % w.announcement())
    w.stroke("Tab")
    on_button(0)
    w.stroke("Enter")
    w.wait_shows("mainmenu")
    w.wait_announced("Main menu. Buttons: Start, Quit.")

    # The buttons walked both ways, leaving the game at each end.
    for n in (0, 1):
        w.stroke("Tab")
        on_button(n)
    w.stroke("Tab")
    w.wait("Tab past Quit to leave the game", lambda: w.focused() == "fullscreen")
    w.stroke("Tab", shift=True)
    w.wait("Shift+Tab back to the game", lambda: w.focused() == "screen")
    on_button(1)
    w.stroke("Tab", shift=True)
    on_button(0)
    w.stroke("Tab", shift=True)
    w.wait("Shift+Tab past Start to leave the game", lambda: w.focused() != "screen")
    w.stroke("Tab")
    w.wait("Tab from the page to reach the game", lambda: w.focused() == "screen")
    on_button(0)
    w.wait_shows("mainmenu")
    w.log("Tab and Shift+Tab walk Start and Quit and leave the game past either end")
    w.stroke("Tab")
    on_button(1)
    w.stroke("Enter")
    w.wait("the end screen", lambda: w.note() and "Thank you for playing" in w.note())
    w.log("Quit by the keyboard: the end screen")
