# A person's game in the browser, every screen compared pixel for pixel with
# the native build's pictures: the main menu, Start, the prologue, Continue,
# the play field (its status bar and its statue), two bolts that shock
# peasants and raise the score, each heard once from the page's audio graph
# (full left, as loud as the library's mixer made it, slowed as on Linux,
# played at a device's 48000 Hz; nothing
# before the first), Escape, the score screen with the tally, Continue, the
# main menu, Quit, the end screen, and a new game from it.
import time

from webtest import GAP, SOUND_SLACK, WAV, Failed, Web

# As in the native play test: a figure with pixels in these columns is a
# peasant that a bolt at the aim shocks wherever it is by the bolt's hit.
LEFT_ZONE, LEFT_AIM = (357, 372), 356
RIGHT_ZONE, RIGHT_AIM = (429, 444), 445
AIM_Y = 100
# Escape ends a game at once: the score screen within a second of the game's
# own frames (counted, so a slow machine slows both), long before the statue
# could fall by itself.
ESCAPE_FRAMES = 1000 // 14
# Keys the game does not read, which the page must leave to the browser.
UNMAPPED = (("PageDown", "PageDown", 34), (";", "Semicolon", 186))

MIX_PEAK = """
const real = Module._web_audio_mix, words = 2 * window.veldrakSound.graph().chunkFrames;
window.__mixPeak = 0;
Module._web_audio_mix = function () {
  const at = real();
  if (at) {
    const mix = new Uint16Array(Module.HEAPU8.buffer, at, words);
    for (let i = 0; i < words; i += 2) window.__mixPeak = Math.max(window.__mixPeak, Math.abs(mix[i] - 32768));
  }
  return at;
};
"""

with Web("game") as w:
    # Sound only from a press, on a device of another rate than the mixer's.
    w.audio_policy("strict", rate=48000)
    w.open()
    # Whether the page claimed each key (prevented its default), seen after the page's own handler.
    w.js("window.__claimed = {};"
         "window.addEventListener('keydown', (e) => { window.__claimed[e.key] = e.defaultPrevented; });")
    w.ref("bare", "play")
    w.ref("mainmenu", "mainmenu")
    w.wait_shows("mainmenu")
    for key, code, number in UNMAPPED:
        for kind in ("down", "up"):
            w.key_event(kind, key, code, number)
    claimed = w.wait("the unmapped keys to reach the page", lambda: (lambda c: c if len(c) == len(UNMAPPED) else None)(
        w.js("return window.__claimed")))
    if any(claimed.values()):
        w.fail("the page claims keys the game does not read: %s" % claimed)
    w.wait_shows("mainmenu")
    # The page makes its sound at the player's first press: a click on nothing.
    w.click(10, 10)
    w.tap_audio()
    play_frames = int(w.refpic("playlen", WAV, w.rate, 700))
    # The library's mix as it leaves the mixer, the native game's output: its
    # loudest left sample, for the level heard to be judged against.
    w.js(MIX_PEAK)
    full_speed_frames = int(w.refpic("playlen", WAV, w.rate, 1000))

    w.into_play()
    w.log("the main menu, the prologue and the play field show as the native pictures")
    w.move(600, AIM_Y)

    def figures(dump, x0, x1):
        out = w.refpic("columns", dump, w.refs["bare"], w.STRIP_Y, w.STRIP_H, x0, x1, 16)
        return [tuple(int(v) for v in line.split()) for line in out.splitlines()]

    play = w.t + "/play.ppm"

    def peasant_out():
        return w.dump(play) and figures(play, 0, 800)

    w.wait("a peasant on the ground strip", peasant_out)
    found, total = w.bursts()
    if found:
        w.fail("the click that left the prologue was heard: %s" % found)
    if total == 0:
        w.fail("the page's audio graph gave nothing since the first press")
    w.log("a peasant runs in; %d silent frames heard so far" % total)

    def target_in_reach():
        global aim
        if not w.dump(play):
            return False
        if figures(play, *LEFT_ZONE):
            aim = LEFT_AIM
            return True
        if figures(play, *RIGHT_ZONE):
            aim = RIGHT_AIM
            return True
        return False

    def score_now():
        w.dump(play)
        return w.number(play, "play", 45, 37, 99)

    def check_burst(b):
        start, end, lpeak, rpeak, sounding = b
        w.log("sound %d..%d (%d frames sounding, one play lasts %d), peaks left %d right %d"
              % (start, end, sounding, play_frames, lpeak, rpeak))
        if lpeak <= 0:
            w.fail("the strike sound is silent on the left")
        if rpeak != 0:
            w.fail("the strike sound, panned full left, is heard on the right: %s" % (b,))
        if sounding > play_frames * (100 + SOUND_SLACK) // 100:
            w.fail("the strike sound lasts %d frames, longer than one play (%d)" % (sounding, play_frames))
        # Only ever lengthened by the page falling behind: shorter is the
        # mixer's output played at another rate than its own.
        if end - start < play_frames * 97 // 100:
            w.fail("the strike sound spans %d frames, shorter than one play (%d) at the device's rate"
                   % (end - start, play_frames))
        if sounding <= full_speed_frames * 105 // 100:
            w.fail("the strike sound lasts %d frames, no longer than at full speed (%d)" % (sounding, full_speed_frames))

    score = 0
    for bolt in (1, 2):
        w.wait("a peasant within a bolt's sure reach", target_in_reach)
        before = score
        w.click(aim, AIM_Y)
        score = w.wait("the score to rise above %d after bolt %d" % (before, bolt),
                       lambda: (lambda s: s if s > before else 0)(score_now()))
        w.log("bolt %d at x %d: score %d" % (bolt, aim, score))
        w.wait("the strike sound of bolt %d to be heard and end" % bolt, lambda: w.bursts_settled(bolt))
        found, _ = w.bursts()
        check_burst(found[bolt - 1])
        if w.gaps:
            w.log("the page's output ran dry %d times so far, the longest %d frames (cut out above)"
                  % (len(w.gaps), max(e - s for s, e in w.gaps)))
        # Past the bolt's cooldown and the shock of anyone it caught late.
        w.wait_rests(90)

    # The strike as loud as the mixer made it: the device's rate moves each
    # output frame between two mixer frames, so a peak may come out a little
    # lower, never higher, and never much lower across a whole strike.
    found, _ = w.bursts()
    heard, mixed = max(b[2] for b in found), w.js("return window.__mixPeak")
    if not (mixed * 0.8 <= heard <= mixed + 1):
        w.fail("the strikes peak at %d on the left where the mixer's output peaks at %d" % (heard, mixed))
    w.log("the strikes peak at %d on the left, the mixer's output at %d" % (heard, mixed))

    # In play, the status bar and the statue are the native pictures'.
    # Peasants may strike the statue meanwhile: the numbers are read off the
    # same dump, and the reference printed with them.
    last = w.t + "/status.ppm"
    w.dump(last)
    score = w.number(last, "play", 45, 37, 99)
    health = w.number(last, "play", 728, 37, 100)
    if score < 2 or health < 0:
        w.fail("the status bar shows score %d and health %d after two shocking bolts" % (score, health))
    w.ref("status", "play", score, health)
    for what, box in (("status bar", (0, 0, 800, 64)), ("statue", (352, 142, 96, 100))):
        d = w.diff(last, w.refs["status"], *box)
        if d[0] != 0:
            w.fail("in play the %s differs from the native picture in %s" % (what, d))
    w.log("in play the status bar (score %d, health %d) and the statue are the native pictures" % (score, health))

    w.ref("score", "scorescreen", score)
    before = w.rests()
    w.key("Escape", 27)
    w.wait_shows("score")
    frames = w.rests() - before
    if frames > ESCAPE_FRAMES:
        w.fail("the score screen came %d frames after Escape, the statue standing at %d: Escape did not end the game"
               % (frames, health))
    if w.js("return window.__claimed.Escape") is not True:
        w.fail("the page left Escape to the browser: %s" % w.js("return window.__claimed"))
    w.log("Escape ends the game within %d frames; the score screen shows %d" % (frames, score))
    found, _ = w.bursts()
    if len(found) != 2:
        w.fail("two bolts were heard as %d sounds: %s" % (len(found), found))

    w.click(400, 208)
    w.wait_shows("mainmenu")
    w.log("Continue leads to the main menu")
    w.click(400, 176)
    text = w.wait("the end screen", lambda: w.js(
        "const n = document.getElementById('note'), a = document.getElementById('again');"
        "return !n.hidden && !a.hidden ? document.getElementById('note-text').textContent : null"))
    w.log("Quit shows the end screen: %r" % text)
    rests = w.rests()
    time.sleep(0.3)
    if w.rests() != rests:
        w.fail("the game still runs behind its end screen")
    w.js("window.__veldrakOld = []; for (const k of ['pointerdown', 'pointerup', 'click'])"
         "  window.addEventListener(k, (e) => window.__veldrakOld.push(k + ' ' + (e.target.id || e.target.tagName)), true)")
    w.click_element("#again")
    try:
        w.wait_shows("mainmenu")
    except Failed as e:
        w.fail("%s; Play again's click: %s" % (e, w.js("return window.__veldrakOld || 'the page was loaded again'")))
    w.click(400, 128)
    w.wait_shows("prologue")
    w.log("Play again starts a new game: the main menu, then the prologue")
