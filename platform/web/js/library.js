// The page's side of the web platform's drivers (platform/web/src/web.h),
// linked into veldrak.js with --js-library. Each call goes on to the page
// (page/page.js), which owns the canvas, the cursor and the interval, or to
// the page's sound (page/sound.js); this file only carries the calls across.
mergeInto(LibraryManager.library, {
  web_page_message: function (text) {
    Module.veldrakPage.message(UTF8ToString(text));
  },
  web_page_ended: function () {
    Module.veldrakPage.ended();
  },
  web_screen_open: function (pixels, w, h) {
    Module.veldrakPage.screenOpen(pixels, w, h);
  },
  web_screen_close: function () {
    Module.veldrakPage.screenClose();
  },
  // The picture, and what a screen reader is to be told of the screen (the
  // game's ScreenAnnouncement, absent from the test programs).
  web_screen_present: function () {
    Module.veldrakPage.present();
    const say = Module["_ScreenAnnouncement"];
    if (say) Module.veldrakPage.announce(UTF8ToString(say()));
  },
  web_cursor_set: function (rgba, w, h, xfocus, yfocus) {
    Module.veldrakPage.cursorSet(HEAPU8.slice(rgba, rgba + w * h * 4), w, h, xfocus, yfocus);
  },
  web_cursor_show: function (shown) {
    Module.veldrakPage.cursorShow(shown !== 0);
  },
  web_cursor_moved: function (x, y) {
    Module.veldrakPage.cursorMoved(x, y);
  },
  web_timer_start: function () {
    Module.veldrakPage.timerStart();
  },
  web_timer_stop: function () {
    Module.veldrakPage.timerStop();
  },
  // The rest's sleep. For up to about 100 ms after a touch begins, Chromium
  // holds back a page's timers (its scheduler leaves room for the touch's
  // answer), which would stall the game at every tap. For as long as the page
  // says a touch may be doing so (Module.veldrakTouch(ms)), the sleep going on
  // and those that follow also watch the clock through posted messages, which
  // are not held back, and wake by whichever comes first.
  $webSleep: {
    until: 0,
    pending: null,
    channel: null,
    look: function () {
      const sleep = webSleep.pending;
      if (!sleep) return;
      if (performance.now() >= sleep.end) sleep.wake();
      else webSleep.channel.port2.postMessage(0);
    },
    watch: function () {
      const sleep = webSleep.pending;
      if (!sleep || sleep.watched) return;
      if (!webSleep.channel) {
        webSleep.channel = new MessageChannel();
        webSleep.channel.port1.onmessage = webSleep.look;
      }
      sleep.watched = true;
      // The first look in a task of its own too: from the page's touch
      // handler a wake would run the game's next frame there and then, before
      // the press being handled reached the driver, and the press would wait
      // a frame more.
      webSleep.channel.port2.postMessage(0);
    },
  },
  $webSleep__postset: 'Module["veldrakTouch"] = function (ms) { webSleep.until = performance.now() + ms; webSleep.watch(); };',
  web_sleep__deps: ['$callUserCallback', '$webSleep'],
  web_sleep: function (ms) {
    Asyncify.handleSleep((wakeUp) => {
      const sleep = { end: performance.now() + ms, watched: false, wake: null };
      sleep.wake = () => {
        if (webSleep.pending !== sleep) return;
        webSleep.pending = null;
        callUserCallback(wakeUp);
      };
      webSleep.pending = sleep;
      setTimeout(sleep.wake, ms);
      if (performance.now() < webSleep.until) webSleep.watch();
    });
  },
  // The first pad of the standard mapping (else the first there is): the
  // Gamepad API is read, not told, so each poll reads it afresh.
  web_pad_read: function (pad) {
    let all = [];
    try {
      all = Array.from(navigator.getGamepads() || []).filter((g) => g && g.connected !== false);
    } catch (e) {
      // No Gamepad API, or the page's policy refuses it: no pad.
    }
    const p = all.find((g) => g.mapping === "standard") || all[0];
    if (!p) return;
    const at = pad >> 2;
    for (let i = 0; i < 2; i++) HEAPF32[at + i] = Number(p.axes[i]) || 0;
    for (let i = 0; i < 16; i++) {
      const b = p.buttons[i];
      HEAPF32[at + 2 + i] = b && (typeof b === "object" ? b.pressed : b >= 0.5) ? 1 : 0;
    }
  },
  // Without sound.js (it did not load) the sound cannot start: the game says so.
  web_audio_open: function (rate, chunkFrames) {
    return window.veldrakSound && window.veldrakSound.open(rate, chunkFrames) ? 1 : 0;
  },
  web_audio_close: function () {
    if (window.veldrakSound) window.veldrakSound.close();
  },
});
