# A browser that never lets the page play sound: the game stays on the page
# and playable, in silence, and a small notice says so until it is dismissed.
# (Sound that cannot start at all, its scripts missing, is the game's own
# message: test_bad_files.)
from webtest import Web

with Web("sound-refused") as w:
    w.audio_policy("refuse")
    w.open()
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.ref("field", "play", 0, 100)
    w.wait_shows("mainmenu")
    w.click(400, 128)
    w.wait_shows("prologue")
    text = w.wait("the notice that the sound is off", lambda: w.js(
        "const n = document.getElementById('sound-notice'); return n && n.isConnected ? n.textContent : null"))
    if "sound" not in text:
        w.fail("the notice says %r" % text)
    w.wait_rests(10)
    w.wait_shows("prologue")
    w.log("sound refused: the game plays on under the notice %r" % text)
    w.click_element("#sound-notice button")
    w.wait("the notice to go", lambda: w.js("return !document.getElementById('sound-notice')"))
    w.click(400, 208)
    w.wait("the play field with health 100 and score 0", w.field_shown)
    w.log("the notice dismissed; Continue takes the game into play")
