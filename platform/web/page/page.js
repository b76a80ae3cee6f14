// The web build's page: it downloads the program and the game's two files
// with a progress bar, unpacks the datafile, starts the program, shows its
// screen on the canvas in whole device pixels per game pixel, turns the page's
// pointer, touch and key events into the library's input, and shows the
// library's messages, the end of the game and the page's own faults. The sound
// is sound.js's. The other half of each driver is in platform/web/src/.
"use strict";

(function () {
  // Each game file as it lies in the folder, gzipped on disk so that a host
  // that compresses nothing still serves a small visit.
  const GAME_FILES = [
    { name: "veldrak.dat", path: "veldrak.dat.gz", gzip: true },
    { name: "veldrak.wav", path: "veldrak.wav.gz", gzip: true },
  ];
  // The program's two parts, gzipped on disk for the same reason.
  const PROGRAM_JS = { name: "veldrak.js", path: "veldrak.js.gz", gzip: true };
  const PROGRAM_WASM = { name: "veldrak.wasm", path: "veldrak.wasm.gz", gzip: true };
  const MAX_CURSOR = 128;         // browsers ignore larger cursor pictures
  const GAME_W = 800, GAME_H = 320;
  // Below 1x only shrinks that keep both sides whole (divisors of 160).
  const SHRINKS = [2, 4, 5, 8, 10, 16, 20, 32, 40, 80, 160];

  const canvas = document.getElementById("screen");
  const note = document.getElementById("note");
  const noteText = document.getElementById("note-text");
  const again = document.getElementById("again");
  const loading = document.getElementById("loading");
  const bar = document.getElementById("bar");
  const barFill = document.getElementById("bar-fill");
  const footer = document.querySelector("footer");
  const notices = document.getElementById("notices");
  const turn = document.getElementById("turn");
  const fullscreen = document.getElementById("fullscreen");
  // Desynchronized: the picture goes to the screen without waiting on the
  // page's own frames, and the browser's compositor does less for each of
  // ours; a touch, which passes through the compositor, then reaches the page
  // as soon as a click does (it came 13-20 ms later without). Kept in memory
  // rather than on the graphics card (willReadFrequently): every pixel comes
  // from the program each frame anyway, and WebKitGTK's page process crashes
  // under a card-backed canvas given a whole picture 70 times a second (see
  // docs/web.md).
  const context2d = canvas.getContext("2d", { alpha: false, desynchronized: true, willReadFrequently: true });

  let screen = null;              // { pixels, w, h, image }
  let scale = 1;
  let cursor = null;              // { rgba, w, h, xfocus, yfocus }
  let cursorShown = false;
  let interval = null;
  let over = false;

  // --- the notes: the library's messages and the end screen ----------------

  function showNote(text, withAgain) {
    noteText.textContent = text;
    again.hidden = !withAgain;
    note.hidden = false;
    canvas.hidden = true;
    loading.hidden = true;
    if (withAgain) again.focus();
  }

  // A fault of the page's own, before or instead of the game: nothing of the
  // game runs after it.
  let faulted = false;
  function fault(text) {
    if (faulted) return;
    faulted = true;
    over = true;
    showNote(text, false);
  }

  // A small notice over the page that leaves the game playable.
  function notice(text) {
    const item = document.createElement("div");
    item.setAttribute("role", "status");
    const words = document.createElement("span");
    words.textContent = text;
    const close = document.createElement("button");
    close.type = "button";
    close.textContent = "Dismiss";
    close.addEventListener("click", () => {
      // The focus goes back to the game rather than to nowhere.
      const had = document.activeElement === close;
      item.remove();
      if (had && !canvas.hidden) canvas.focus({ preventScroll: true });
    });
    item.append(words, close);
    notices.append(item);
    return item;
  }

  again.addEventListener("click", () => location.reload());

  // --- the screen -------------------------------------------------------------

  // The picture in whole device pixels per game pixel, the largest that fits
  // the visual viewport above the licence line; a screen too small even for
  // one device pixel per game pixel gets the smallest even shrink that fits.
  function fit() {
    const w = screen ? screen.w : GAME_W;
    const h = screen ? screen.h : GAME_H;
    const vv = window.visualViewport;
    // Unzoomed sizes: a pinch zoom is the player's own and moves nothing.
    const vw = vv ? vv.width * vv.scale : window.innerWidth;
    const vh = vv ? vv.height * vv.scale : window.innerHeight;
    const below = footer.getBoundingClientRect().height;
    document.documentElement.style.setProperty("--footer", below + "px");
    const dpr = window.devicePixelRatio || 1;
    const dw = Math.floor(vw * dpr), dh = Math.floor(Math.max(0, vh - below) * dpr);
    const k = Math.min(Math.floor(dw / w), Math.floor(dh / h));
    let cw, ch;
    if (k >= 1) {
      cw = w * k;
      ch = h * k;
    } else {
      const n = SHRINKS.find((d) => w / d <= dw && h / d <= dh) || SHRINKS[SHRINKS.length - 1];
      cw = w / n;
      ch = h / n;
    }
    scale = cw / dpr / w;
    // Placed and sized by a transform, whose numbers are exact where layout
    // keeps sizes in 1/64 px (800 device pixels at dpr 3 would come out as
    // 799.97, resampled); on whole device pixels, since between them the
    // browser smooths the picture.
    const left = Math.max(0, Math.floor((dw - cw) / 2)) / dpr;
    const top = Math.max(0, Math.floor((dh - ch) / 2)) / dpr;
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
    turn.hidden = !(screen && scale < 0.5 && vh > vw);
    applyCursor();
  }
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fit);
  // A change of display scaling (a window moved to another screen) fires no resize.
  (function watchDpr() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const again = () => {
      query.removeEventListener("change", again);
      fit();
      watchDpr();
    };
    query.addEventListener("change", again);
  })();

  let firstDrawn = null;         // when the first frame of the game was shown

  // The program's screen as the canvas's pixels, at the start of each rest
  // (the driver calls it): the library keeps 0xAARRGGBB words with alpha 0 in
  // its pictures, the canvas takes R, G, B, A bytes.
  function present() {
    if (!screen) return;
    const src = new Uint32Array(Module.HEAPU8.buffer, screen.pixels, screen.w * screen.h);
    const dst = screen.words;
    for (let i = 0; i < src.length; i++) {
      const p = src[i];
      dst[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
    }
    context2d.putImageData(screen.image, 0, 0);
    // Shown by the paint after the next animation frame's callbacks.
    if (firstDrawn === null && call("web_rests") > 0) {
      firstDrawn = false;
      requestAnimationFrame(() => { firstDrawn = performance.now(); });
    }
  }

  // What a screen reader is told of each screen (the game's own words, read
  // at each picture): the live region speaks it when it changes, and the
  // canvas is described by it, so a reader landing on the game hears it too.
  const announcement = document.getElementById("announce");
  let announced = "";
  function announce(text) {
    if (text === announced) return;
    announced = text;
    announcement.textContent = text;
  }

  // --- the pointer ------------------------------------------------------------

  // The game's pointer in game pixels, as last moved by the player's pointer
  // or by the game (keys, a pad). No page can move the system's pointer, so
  // once the game has moved it (steered), the game draws it in its picture and
  // the system's is hidden over the canvas until the player's pointer moves.
  const pointer = { x: 0, y: 0, steered: false };

  function applyCursor() {
    if (!cursor || !cursorShown || pointer.steered) {
      canvas.style.cursor = cursor ? "none" : "default";
      return;
    }
    let s = Math.max(1, Math.floor(scale));
    while (s > 1 && Math.max(cursor.w, cursor.h) * s > MAX_CURSOR) s--;
    if (cursor.scale !== s) {
      const picture = document.createElement("canvas");
      picture.width = cursor.w;
      picture.height = cursor.h;
      picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(cursor.rgba.buffer), cursor.w, cursor.h), 0, 0);
      const scaled = document.createElement("canvas");
      scaled.width = cursor.w * s;
      scaled.height = cursor.h * s;
      const c = scaled.getContext("2d");
      c.imageSmoothingEnabled = false;
      c.drawImage(picture, 0, 0, scaled.width, scaled.height);
      cursor.url = scaled.toDataURL("image/png");
      cursor.scale = s;
    }
    canvas.style.cursor = `url(${cursor.url}) ${cursor.xfocus * cursor.scale} ${cursor.yfocus * cursor.scale}, default`;
  }

  function cursorMoved(x, y) {
    pointer.x = x;
    pointer.y = y;
    // The library centres the pointer as it starts: no move of the player's.
    if (call("web_rests") > 0) pointer.steered = true;
    applyCursor();
  }

  // The player's own pointer again: the system's shows it.
  function pointerMoved(point) {
    pointer.x = point[0];
    pointer.y = point[1];
    if (pointer.steered) {
      pointer.steered = false;
      applyCursor();
    }
  }

  // The game pixel under a page position.
  function gamePoint(event) {
    const r = canvas.getBoundingClientRect();
    const w = screen ? screen.w : canvas.width;
    const h = screen ? screen.h : canvas.height;
    const x = Math.floor(((event.clientX - r.left) * w) / r.width);
    const y = Math.floor(((event.clientY - r.top) * h) / r.height);
    return [Math.min(w - 1, Math.max(0, x)), Math.min(h - 1, Math.max(0, y))];
  }

  function call(name, ...args) {
    const program = window.Module;
    const f = program && program["_" + name];
    return over || !f || !program.calledRun ? 0 : f(...args);
  }

  // The library's button numbers: left 0, right 1, middle 2.
  const BUTTONS = { 0: 0, 2: 1, 1: 2 };

  // Browsers grant sound to a press at different moments (Chromium at a
  // touch's end, not its start), so every kind of press offers it.
  function gesture() {
    if (window.veldrakSound) window.veldrakSound.gesture();
  }
  for (const kind of ["pointerdown", "pointerup", "touchend", "click", "keydown"]) {
    window.addEventListener(kind, gesture, { capture: true, passive: true });
  }

  canvas.addEventListener("pointermove", (event) => {
    const point = gamePoint(event);
    pointerMoved(point);
    call("web_pointer_moved", ...point);
  }, { passive: true });
  // Chromium holds back the page's timers for up to about 100 ms after a
  // touch begins; the program's sleep then also wakes by other means
  // (js/library.js) until the touch has ended or that time has passed.
  function touchMayHold(ms) {
    if (window.Module && Module.veldrakTouch) Module.veldrakTouch(ms);
  }

  canvas.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse") touchMayHold(150);
    canvas.focus({ preventScroll: true });
    // A tap is the left button, where it lands.
    const button = event.pointerType === "mouse" ? BUTTONS[event.button] : 0;
    if (button === undefined) return;
    const point = gamePoint(event);
    pointerMoved(point);
    call("web_pointer_moved", ...point);
    call("web_pointer_button", button, 1);
    // The release is then the canvas's even when it lands outside.
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch (e) {
      // A pointer the browser no longer has: nothing to capture.
    }
    event.preventDefault();
  });
  function pointerUp(event) {
    if (event.pointerType !== "mouse") touchMayHold(20);
    const button = event.pointerType === "mouse" ? BUTTONS[event.button] : 0;
    if (button === undefined) return;
    call("web_pointer_button", button, 0);
    event.preventDefault();
  }
  // The release anywhere on the page: the capture above does not always take
  // (Chromium dropped it for a mouse press released beside the picture), and
  // a button left down would take the next button the pointer passes over.
  window.addEventListener("pointerup", pointerUp);
  window.addEventListener("pointercancel", pointerUp);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  // The keys the game plays by, taken from the browser only while the game
  // has the focus and no Ctrl, Alt or Meta is held (those are the browser's
  // shortcuts, Alt+Left going back among them): Escape, Enter, Space and the
  // arrows. Every other key still reaches the game with its browser meaning
  // (reload, find, scrolling) left alone. Tab and Shift+Tab walk the
  // screen's buttons and leave the game past its last or first one, or at
  // once where it has none (play), so the focus is never held in the game.
  const TAKEN = new Set([27, 13, 32, 37, 38, 39, 40]);
  const TAB = 9;
  function shifts(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }
  function shortcut(event) {
    return event.ctrlKey || event.altKey || event.metaKey;
  }
  // Whether Tab (Shift+Tab, back) now leaves the game for the page.
  function tabLeaves(back) {
    const count = call("ButtonCount");
    const at = call("PointerButton");
    return count <= 0 || (back ? at === 0 : at === count - 1);
  }
  function key(event, down) {
    // Keys pressed on the page's own controls are theirs, not the game's.
    if (event.target !== canvas) return;
    const right = event.code === "ShiftRight" ? 1 : 0;
    if (event.keyCode === TAB && down) {
      if (shortcut(event) || tabLeaves(event.shiftKey)) return;
      event.preventDefault();
    } else if (TAKEN.has(event.keyCode) && !shortcut(event)) {
      event.preventDefault();
    }
    // A repeat is a press of a key already down, which the driver ignores.
    call("web_key", event.keyCode, down ? 1 : 0, shifts(event), right);
  }
  window.addEventListener("keydown", (event) => key(event, true));
  window.addEventListener("keyup", (event) => key(event, false));
  // Releases the game will never see once the focus has gone elsewhere.
  canvas.addEventListener("blur", () => call("web_keys_up"));
  window.addEventListener("blur", () => {
    for (const b of [0, 1, 2]) call("web_pointer_button", b, 0);
    call("web_keys_up");
  });

  // --- full screen ----------------------------------------------------------
  // No key of its own: leaving full screen is the browser's Escape, which
  // also ends a game in play.

  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    fullscreen.hidden = false;
    fullscreen.addEventListener("click", () => {
      const done = document.fullscreenElement
        ? document.exitFullscreen()
        : document.documentElement.requestFullscreen({ navigationUI: "hide" });
      done.catch((e) => console.error("veldrak: full screen:", e));
    });
    document.addEventListener("fullscreenchange", () => {
      fullscreen.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
      fit();
    });
  }

  // --- the program --------------------------------------------------------------

  const page = {
    message(text) {
      console.error("veldrak: " + text);
      showNote(text, false);
    },
    ended() {
      over = true;
      if (note.hidden) showNote("The game has ended. Thank you for playing Veldrak.", true);
    },
    screenOpen(pixels, w, h) {
      loading.hidden = true;
      canvas.hidden = false;
      canvas.width = w;
      canvas.height = h;
      const image = context2d.createImageData(w, h);
      screen = { pixels, w, h, image, words: new Uint32Array(image.data.buffer) };
      fit();
      // The game has the keys from the start, unless the player is already elsewhere.
      if (!document.activeElement || document.activeElement === document.body) canvas.focus({ preventScroll: true });
    },
    present,
    announce,
    screenClose() {
      screen = null;
    },
    cursorSet(rgba, w, h, xfocus, yfocus) {
      cursor = { rgba, w, h, xfocus, yfocus, scale: 0, url: "" };
      applyCursor();
    },
    cursorMoved,
    cursorShow(shown) {
      cursorShown = shown;
      applyCursor();
    },
    timerStart() {
      if (interval === null) interval = setInterval(() => call("web_timer_tick"), 5);
    },
    timerStop() {
      if (interval !== null) clearInterval(interval);
      interval = null;
    },
  };

  // What the page offers to look at it from outside (its tests): the count
  // of the program's frames (its rests), the scale, and when the first frame
  // was shown (ms from the start of the page's load).
  window.veldrak = {
    rests: () => call("web_rests"),
    scale: () => scale,
    pointer: () => [pointer.x, pointer.y, pointer.steered],
    firstDrawn: () => firstDrawn || null,
    notice,
    // The page's watch (index.html) stops the game on a fault it saw.
    halt: fault,
  };

  // --- the downloads ----------------------------------------------------------

  // The bar counts the bytes arrived against the sizes the build wrote into
  // the page; a file whose size it does not know counts by its header.
  const sizes = window.veldrakSizes || {};
  const expected = {};
  const arrived = {};
  function progress(path, bytes) {
    arrived[path] = bytes;
    let have = 0, want = 0;
    for (const p of Object.keys(expected)) {
      have += arrived[p] || 0;
      want += Math.max(expected[p], arrived[p] || 0);
    }
    const percent = want ? Math.floor((100 * have) / want) : 0;
    barFill.style.width = percent + "%";
    bar.setAttribute("aria-valuenow", String(percent));
  }

  function failed(path, why) {
    return new Error(`Could not download ${path} (${why}). Please reload the page to try again.`);
  }

  // A file's answer, or null for a game file the host does not have (the game
  // then says in its own words which is missing).
  async function answer(path, optional) {
    expected[path] = sizes[path] || 0;
    let response;
    try {
      response = await fetch(path, { cache: "no-cache" });
    } catch (e) {
      throw failed(path, "no answer from the server");
    }
    if (optional && (response.status === 404 || response.status === 410)) {
      expected[path] = 0;
      progress(path, 0);
      return null;
    }
    if (!response.ok) throw failed(path, `${response.status} ${response.statusText}`.trim());
    if (!expected[path]) expected[path] = Number(response.headers.get("Content-Length")) || 0;
    return response;
  }

  // The bytes of an answer as they come, counted for the bar. A network
  // failure is marked on `trouble`, to be told from bytes that do not unpack.
  function counted(response, path, trouble) {
    const reader = response.body.getReader();
    // Firefox ends a body cut off short of its length as if it were whole.
    const whole = response.headers.get("Content-Encoding") ? 0 : Number(response.headers.get("Content-Length")) || 0;
    let length = 0;
    return new ReadableStream({
      async pull(controller) {
        let part;
        try {
          part = await reader.read();
        } catch (e) {
          trouble.broke = true;
          throw e;
        }
        if (part.done) {
          if (length < whole) {
            trouble.broke = true;
            throw new Error(`${path}: ${length} of ${whole} bytes`);
          }
          controller.close();
          return;
        }
        length += part.value.length;
        progress(path, length);
        controller.enqueue(part.value);
      },
      cancel: (why) => reader.cancel(why),
    });
  }

  // The stream unpacked as it comes, unless it comes without its gzip header:
  // a host that labels .gz files Content-Encoding: gzip has the browser unpack
  // it already, and there is nothing left to unpack.
  async function gunzipped(stream) {
    const reader = stream.getReader();
    const head = [];
    let length = 0, done = false;
    while (length < 2 && !done) {
      const part = await reader.read();
      done = part.done;
      if (!done) {
        head.push(part.value);
        length += part.value.length;
      }
    }
    const first = head.length === 1 ? head[0] : new Uint8Array(head.flatMap((b) => Array.from(b)));
    const again = new ReadableStream({
      start(controller) {
        if (first.length) controller.enqueue(first);
        if (done) controller.close();
      },
      async pull(controller) {
        const part = await reader.read();
        if (part.done) controller.close();
        else controller.enqueue(part.value);
      },
      cancel: (why) => reader.cancel(why),
    });
    const packed = first.length >= 2 && first[0] === 0x1f && first[1] === 0x8b;
    return packed ? again.pipeThrough(new DecompressionStream("gzip")) : again;
  }

  // A file of the folder as a stream of the bytes the program takes, unpacked
  // while it downloads; null for a game file (optional) the host does not have.
  // `trouble` tells what went wrong when reading it fails.
  async function unpacking(file, optional, trouble) {
    const response = await answer(file.path, optional);
    if (response === null) return null;
    const stream = counted(response, file.path, trouble);
    if (!file.gzip) return stream;
    try {
      return await gunzipped(stream);
    } catch (e) {
      throw readFault(file, trouble);
    }
  }

  function damaged(file) {
    return new Error(`${file.name} is damaged: ${file.path} does not unpack. Please reload the page; ` +
      "if it stays so, the copy on this site is broken.");
  }

  // Why reading a file failed, in the player's words.
  function readFault(file, trouble) {
    return trouble.broke ? failed(file.path, "the connection broke off") : damaged(file);
  }

  // A file's bytes, whole.
  async function unpacked(file, optional) {
    const trouble = {};
    const stream = await unpacking(file, optional, trouble);
    if (stream === null) return null;
    try {
      return new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (e) {
      throw readFault(file, trouble);
    }
  }

  // The program compiled while it downloads and unpacks.
  async function compiled() {
    const trouble = {};
    // Marked once the bytes have all come and unpacked: a failure after that
    // is the program's, whatever the engine calls it (Firefox says "out of
    // memory" for a program cut short).
    const stream = (await unpacking(PROGRAM_WASM, false, trouble)).pipeThrough(
      new TransformStream({ flush: () => { trouble.unpacked = true; } }));
    try {
      if (WebAssembly.compileStreaming) {
        return await WebAssembly.compileStreaming(
          new Response(stream, { headers: { "Content-Type": "application/wasm" } }));
      }
      return await WebAssembly.compile(await new Response(stream).arrayBuffer());
    } catch (e) {
      if (e instanceof WebAssembly.CompileError || trouble.unpacked) throw wasmDamaged(e);
      throw readFault(PROGRAM_WASM, trouble);
    }
  }

  function wasmDamaged(e) {
    return new Error(`veldrak.wasm is damaged (${e.message}). Please reload the page; ` +
      "if it stays so, the copy on this site is broken.");
  }

  function whenFaulted(e) {
    console.error("veldrak: " + e.message);
    fault(e.message);
  }

  // What the browser must have; checked before anything is downloaded.
  function missingFeature() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      return "This browser cannot run Veldrak: it has no WebAssembly (or it is turned off). " +
        "Please open the page in a current browser.";
    }
    if (typeof DecompressionStream !== "function") {
      return "This browser cannot run Veldrak: it cannot unpack the game's files (no DecompressionStream). " +
        "Please open the page in a current browser.";
    }
    return null;
  }

  // The sound's worklet script, fetched before the program asks for sound.
  function soundReady() {
    if (!window.veldrakSound) return;
    Module.addRunDependency("veldrak-sound");
    window.veldrakSound.ready.then(() => Module.removeRunDependency("veldrak-sound"));
  }

  function start() {
    // A fault the page's watch told before this script ran.
    if (window.veldrakHalted) return;
    const lacking = missingFeature();
    if (lacking) {
      fault(lacking);
      return;
    }
    for (const f of [PROGRAM_JS, PROGRAM_WASM, ...GAME_FILES]) expected[f.path] = sizes[f.path] || 0;
    const program = compiled();
    const files = Promise.all(GAME_FILES.map((f) => unpacked(f, true)));
    // Every failure shows at once, whichever download it was.
    program.catch(whenFaulted);
    files.catch(whenFaulted);

    window.Module = {
      veldrakPage: page,
      // The game's files in the program's file system before main.
      preRun: [() => {
        Module.addRunDependency("veldrak-files");
        files.then((contents) => {
          contents.forEach((bytes, i) => {
            if (bytes) Module.FS.writeFile("/" + GAME_FILES[i].name, bytes);
          });
          if (!faulted) Module.removeRunDependency("veldrak-files");
        }, () => {});
      }, soundReady],
      instantiateWasm(imports, receive) {
        program.then((module) => WebAssembly.instantiate(module, imports)).then(
          (instance) => { if (!faulted) receive(instance, null); },
          (e) => { if (e instanceof WebAssembly.LinkError) whenFaulted(wasmDamaged(e)); });
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => showNote("The game stopped on an error: " + what, true),
    };

    unpacked(PROGRAM_JS, false).then((bytes) => {
      if (faulted) return;
      const script = document.createElement("script");
      script.textContent = new TextDecoder().decode(bytes);
      // Its error while it runs (a script cut short inside its gzip) is
      // told by the page's watch (index.html), which cannot name it alone.
      window.veldrakRunning = PROGRAM_JS.name;
      try {
        document.body.append(script);
      } finally {
        window.veldrakRunning = null;
      }
    }, whenFaulted);
  }

  fit();

  start();

  // A copy refused (a private window, blocked site data, a host the worker
  // cannot come from) costs the offline copy only: the game plays on, and the
  // player is told why.
  const NO_COPY = "This browser keeps no copy of the game here (storage refused), so it will not play offline.";
  function noOfflineCopy(e, why) {
    console.error("veldrak: no offline copy:", e);
    notice(why || NO_COPY);
  }
  // Why the worker did not register: the host's sw.js, else the browser's refusal.
  async function refused(e) {
    let why = null;
    try {
      const response = await fetch("sw.js", { cache: "no-store" });
      const type = (response.headers.get("Content-Type") || "none").split(";")[0].trim();
      if (!response.ok) why = `This site does not have the game's sw.js (${response.status}), so it will not play offline.`;
      else if (!/^(text|application)\/(x-)?javascript$/i.test(type)) {
        why = `This site sends sw.js as ${type}, not as a script, so the game will not play offline.`;
      }
    } catch (ignored) {
      // No answer at all: the browser's refusal is the likelier story.
    }
    noOfflineCopy(e, why);
  }
  window.addEventListener("load", () => {
    let workers;
    try {
      workers = navigator.serviceWorker;
    } catch (e) {
      noOfflineCopy(e);
      return;
    }
    if (!workers) {
      // Browsers keep offline copies only for https (and the machine itself).
      if (!window.isSecureContext) {
        noOfflineCopy("not a secure context",
          "This site serves the game over plain http, so it will not play offline (that needs https).");
      }
      return;
    }
    workers.register("sw.js").then((registration) => {
      const first = registration.installing;
      if (!first || registration.active) return;
      first.addEventListener("statechange", () => {
        if (first.state === "redundant" && !registration.active) {
          noOfflineCopy("the first copy failed", "This site's files did not all come as this release has " +
            "them, so no offline copy was kept; the next load tries again.");
        }
      });
    }, refused);
  });
})();
