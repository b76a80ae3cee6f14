# A network that stalls: once the worker holds the release, the host is
# replaced by one that accepts every connection and never answers. The page
# still opens at once from the copy, the game starts and plays; the browser's
# look for a new release is left hanging on its own.
from webtest import Stalling, Web

with Web("stalled") as w:
    w.ref("mainmenu", "mainmenu")
    w.ref("prologue", "prologue")
    w.open()
    w.wait_shows("mainmenu")
    w.wait_worker_holds()
    w.server.stop()
    stall = Stalling(w.server.port)
    try:
        w.log("the host now accepts connections and never answers")
        for _ in range(2):
            w.reload()
            w.wait_shows("mainmenu")
            w.click(400, 128)
            w.wait_shows("prologue")
        # Firefox looks for a new worker a little after the load, not within it.
        try:
            w.wait("the stalling host asked", lambda: stall.held)
        except Exception:
            w.fail("nothing asked the stalling host: the stall was not tried")
        w.log("two loads from the copy with the host stalled (%d connections left hanging): "
              "the main menu, and Start opens the prologue" % len(stall.held))
    finally:
        stall.close()
