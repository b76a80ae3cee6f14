# A 14 ms rest lasts 14 ms in the browser as on Linux: never less, and its
# last stretch waited out awake, as the native driver waits out all of it: no
# sleep it asks the browser for ends in its last millisecond (browsers wake a
# page a millisecond or two late). rest_callback calls its callback again and
# again during the rest, and the page runs meanwhile (its interval ticks), so
# the rest is a real one that gives the page back to the browser. The mean
# and the longest are the machine's figures, logged, not judged. See rest.cpp.
import os
import re

from webtest import DIST, Web

BUILD = os.environ.get("VELDRAK_WEB_BUILD") or os.path.join(DIST, "..", "..")

with Web("rest", folder=os.path.join(BUILD, "tests")) as w:
    w.open("rest.html")
    line = w.wait("the rest program's line", lambda: (lambda t: t if "rest:" in t else None)(
        w.js("return document.getElementById('out').textContent")))
    w.log(line.strip())
    m = re.search(r"shortest (\d+) us, mean (\d+) us, longest (\d+) us; fewest callbacks in one (\d+); "
                  r"page ticks meanwhile (\d+); rest\(14\) (\d+) us; sleeps (\d+), into the last ms (\d+)", line)
    if not m:
        w.fail("the rest program said: %r" % line)
    shortest, mean, longest, fewest, ticks, plain, sleeps, into_tail = (int(v) for v in m.groups())
    if shortest < 14000:
        w.fail("a rest of 14 ms lasted %d us" % shortest)
    if sleeps < 200:
        w.fail("200 rests asked the browser for %d sleeps: they do not rest" % sleeps)
    if into_tail:
        w.fail("%d of %d sleeps the rests asked for end in a rest's last millisecond: no awake tail"
               % (into_tail, sleeps))
    if fewest < 2:
        w.fail("a rest called its callback only %d times" % fewest)
    if ticks < 100:
        w.fail("the page's interval ticked %d times during 200 rests: the rest does not give the page back" % ticks)
    if plain < 14000:
        w.fail("rest(14) lasted %d us" % plain)
