# The browser left alone: the page takes the keys the game plays by (Escape,
# Enter, Space, the arrows) and nothing else, and those only while the game
# has the focus and no Ctrl or Alt is held. Reload, full screen, devtools,
# find, the address bar, bookmark, save, back (Alt+Left) and Tab in play (no
# buttons to walk) reach the browser as on any page (a headless browser has
# no menus to act on them: their default is left to it, which is all a page
# can do); with the focus on the page itself the game's keys are the
# browser's (scrolling) and never reach the game; Tab moves the focus from
# the game to the page's own controls, and a press there never reaches the
# game: Escape on the full-screen button and the button's click leave the
# game in play (the click makes the page full screen), Escape on the game
# ends it.
from webtest import Web

# (key, DOM code, key code, modifiers: 1 Alt, 2 Ctrl)
LEFT_ALONE = [
    ("F5", "F5", 116, 0), ("r", "KeyR", 82, 2), ("F11", "F11", 122, 0), ("F12", "F12", 123, 0),
    ("Tab", "Tab", 9, 0), ("Alt", "AltLeft", 18, 1), ("f", "KeyF", 70, 2), ("l", "KeyL", 76, 2),
    ("d", "KeyD", 68, 2), ("s", "KeyS", 83, 2), ("ArrowLeft", "ArrowLeft", 37, 1),
    ("ArrowRight", "ArrowRight", 39, 1), ("Enter", "Enter", 13, 2),
]
# The game's own, taken while it has the focus (Escape is tried last: it ends the game).
TAKEN = [
    (" ", "Space", 32, 0), ("Enter", "Enter", 13, 0), ("ArrowUp", "ArrowUp", 38, 0),
    ("ArrowDown", "ArrowDown", 40, 0), ("ArrowLeft", "ArrowLeft", 37, 0), ("ArrowRight", "ArrowRight", 39, 0),
]

# Runs after the page's own listener on the window, so it sees what the page did.
RECORD = """window.__keys = [];
for (const kind of ['keydown', 'keyup'])
  window.addEventListener(kind, (e) => window.__keys.push([kind, e.key, e.defaultPrevented]));"""


def send(w, key, code, number, modifiers=0):
    for kind in ("down", "up"):
        w.key_event(kind, key, code, number, modifiers)


def focused(w):
    return w.js("return document.activeElement && (document.activeElement.id || document.activeElement.tagName)")


with Web("keys") as w:
    w.open()
    w.into_play()
    w.js(RECORD)
    prevented = []
    for key, code, number, modifiers in LEFT_ALONE:
        w.js("document.getElementById('screen').focus()")
        send(w, key, code, number, modifiers)
        seen = w.js("const k = window.__keys; window.__keys = []; return k")
        # Where the engine presses the modifiers as keys of their own, they come too.
        if len([k for _, k, _ in seen if k == key]) != 2 or any(p for _, _, p in seen):
            prevented.append((key, modifiers, seen))
    if prevented:
        w.fail("the page takes keys the game does not read: %s" % prevented)
    w.wait("the play field after the keys", w.field_shown)
    w.log("%d keys and shortcuts left to the browser, the game still in play" % len(LEFT_ALONE))

    left = []
    for key, code, number, modifiers in TAKEN:
        w.js("document.getElementById('screen').focus()")
        send(w, key, code, number, modifiers)
        seen = w.js("const k = window.__keys; window.__keys = []; return k")
        if len(seen) != 2 or not all(p for _, _, p in seen):
            left.append((key, seen))
    if left:
        w.fail("the page leaves the game's keys to the browser while the game has the focus: %s" % left)
    w.log("%d keys of the game's taken while it has the focus" % len(TAKEN))

    # The focus on the page itself: the game's keys are the browser's and the game's pointer stays.
    w.wait_rests(60)
    w.js("document.activeElement.blur()")
    before = w.game_pointer()
    for key, code, number, modifiers in TAKEN + [("Escape", "Escape", 27, 0)]:
        send(w, key, code, number, modifiers)
    seen = w.js("const k = window.__keys; window.__keys = []; return k")
    if len(seen) != 2 * (len(TAKEN) + 1) or any(p for _, _, p in seen):
        w.fail("the page takes the game's keys without the focus on the game: %s" % seen)
    w.wait_rests(30)
    if w.game_pointer() != before:
        w.fail("the arrows moved the pointer without the focus on the game: %s to %s" % (before, w.game_pointer()))
    w.wait("the game still in play after keys on the page", w.in_play)
    w.log("with the focus on the page the game's keys are the browser's and the game's pointer stays")

    # A fresh game, so that its statue stands through what follows on a busy
    # machine too: it falls about 1250 frames into a game nobody defends.
    w.reload()
    w.into_play()
    w.js(RECORD)
    w.js("document.getElementById('screen').focus()")
    send(w, "Tab", "Tab", 9)
    w.wait("Tab to move the focus to the full-screen button", lambda: focused(w) == "fullscreen")
    w.key("Escape", 27)
    w.wait_rests(30)
    w.wait("the game still in play after Escape on the button", w.in_play)
    w.log("Tab moves the focus to the full-screen button; Escape there leaves the game alone")

    # The button's own click makes the page full screen and no press of the game.
    x, y = w.js("const r = document.getElementById('fullscreen').getBoundingClientRect();"
                "return [r.left + r.width / 2, r.top + r.height / 2]")
    for kind in ("move", "down", "up"):
        w.mouse_at(kind, x, y)
    # Headless Firefox's window never has the focus, and browsers grant full
    # screen only to a focused page.
    focused_window = w.js("return document.hasFocus()")
    if focused_window:
        w.wait("the page full screen", lambda: w.js("return document.fullscreenElement === document.documentElement"))
    w.wait_rests(60)
    w.wait("the game still in play after the button's click", w.in_play)
    # WebKitGTK grants it to its window even unfocused; Escape, the browser's
    # own key there, would only leave it.
    if w.js("return !!document.fullscreenElement"):
        w.js("document.exitFullscreen()")
        w.wait("full screen left", lambda: w.js("return !document.fullscreenElement"))
        w.log("the full-screen button's click: full screen, and the game did not see it")
    else:
        w.log("the full-screen button's click: the game did not see it (no focused window here: no full screen)")

    w.js("window.__keys = []; document.getElementById('screen').focus()")
    w.key("Escape", 27)
    w.ref("score", "scorescreen", 0)
    w.wait_shows("score")
    if [p for kind, key, p in w.js("return window.__keys") if key == "Escape"] != [True, True]:
        w.fail("Escape on the game was not taken by the page: %s" % w.js("return window.__keys"))
    w.log("Escape on the game is the page's and ends the game: the score screen")
