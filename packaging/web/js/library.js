// The page's side of the web platform's drivers (packaging/web/src/web.h),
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
  web_cursor_set: function (rgba, w, h, xfocus, yfocus) {
    Module.veldrakPage.cursorSet(HEAPU8.slice(rgba, rgba + w * h * 4), w, h, xfocus, yfocus);
  },
  web_cursor_show: function (shown) {
    Module.veldrakPage.cursorShow(shown !== 0);
  },
  web_timer_start: function () {
    Module.veldrakPage.timerStart();
  },
  web_timer_stop: function () {
    Module.veldrakPage.timerStop();
  },
  // Without sound.js (it did not load) the sound cannot start: the game says so.
  web_audio_open: function (rate, chunkFrames) {
    return window.veldrakSound && window.veldrakSound.open(rate, chunkFrames) ? 1 : 0;
  },
  web_audio_close: function () {
    if (window.veldrakSound) window.veldrakSound.close();
  },
});
