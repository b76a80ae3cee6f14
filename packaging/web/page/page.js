// The web build's page: it fetches the game's two files into the program's
// file system, starts the program, shows its screen on the canvas at the
// largest whole scale that fits the window, turns the page's pointer, touch
// and key events into the library's input, plays the mixer's output through
// an AudioWorklet, and shows the library's messages and the end of the game.
// The other half of each driver is in packaging/web/src/.
"use strict";

(function () {
  const GAME_FILES = ["veldrak.dat", "veldrak.wav"];
  const FOOTER = 24;              // the licence line under the stage
  const MAX_CURSOR = 128;         // browsers ignore larger cursor pictures

  const canvas = document.getElementById("screen");
  const note = document.getElementById("note");
  const noteText = document.getElementById("note-text");
  const again = document.getElementById("again");
  const context2d = canvas.getContext("2d", { alpha: false });

  let screen = null;              // { pixels, w, h, image }
  let scale = 1;
  let cursor = null;              // { rgba, w, h, xfocus, yfocus }
  let cursorShown = false;
  let interval = null;
  let audio = null;               // { context, node, state }
  let over = false;

  // --- the notes: the library's messages and the end screen ----------------

  function showNote(text, withAgain) {
    noteText.textContent = text;
    again.hidden = !withAgain;
    note.hidden = false;
    canvas.hidden = true;
    if (withAgain) again.focus();
  }

  again.addEventListener("click", () => location.reload());

  // --- the screen -------------------------------------------------------------

  function fit() {
    const w = screen ? screen.w : canvas.width;
    const h = screen ? screen.h : canvas.height;
    const fits = Math.min(window.innerWidth / w, (window.innerHeight - FOOTER) / h);
    // A whole scale, crisp; only a window too small even for 1x (a phone)
    // gets the picture shrunk to fit.
    const s = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.25);
    scale = s;
    const cw = Math.round(w * s), ch = Math.round(h * s);
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
    // Centred on whole pixels: at half a pixel the browser smooths the picture.
    canvas.style.left = Math.max(0, Math.floor((window.innerWidth - cw) / 2)) + "px";
    canvas.style.top = Math.max(0, Math.floor((window.innerHeight - FOOTER - ch) / 2)) + "px";
    applyCursor();
  }
  window.addEventListener("resize", fit);

  // The program's screen as the canvas's pixels: the library keeps 0xAARRGGBB
  // words with alpha 0 in its pictures, the canvas takes R, G, B, A bytes.
  function present() {
    if (!screen) return;
    const src = new Uint32Array(Module.HEAPU8.buffer, screen.pixels, screen.w * screen.h);
    const dst = screen.words;
    for (let i = 0; i < src.length; i++) {
      const p = src[i];
      dst[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
    }
    context2d.putImageData(screen.image, 0, 0);
  }

  let firstDrawn = null;         // when the first frame of the game was shown

  function frame() {
    if (!screen) return;
    present();
    if (firstDrawn === null && call("web_rests") > 0) firstDrawn = performance.now();
    requestAnimationFrame(frame);
  }

  // --- the pointer ------------------------------------------------------------

  function applyCursor() {
    if (!cursor || !cursorShown) {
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
    const f = Module["_" + name];
    return over || !f || !Module.calledRun ? 0 : f(...args);
  }

  // The library's button numbers: left 0, right 1, middle 2.
  const BUTTONS = { 0: 0, 2: 1, 1: 2 };

  canvas.addEventListener("pointermove", (event) => {
    call("web_pointer_moved", ...gamePoint(event));
  });
  canvas.addEventListener("pointerdown", (event) => {
    startSound();
    canvas.focus();
    // A tap is the left button, where it lands.
    const button = event.pointerType === "mouse" ? BUTTONS[event.button] : 0;
    if (button === undefined) return;
    call("web_pointer_moved", ...gamePoint(event));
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
    const button = event.pointerType === "mouse" ? BUTTONS[event.button] : 0;
    if (button === undefined) return;
    call("web_pointer_button", button, 0);
    event.preventDefault();
  }
  canvas.addEventListener("pointerup", pointerUp);
  canvas.addEventListener("pointercancel", pointerUp);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  window.addEventListener("keydown", (event) => {
    startSound();
    // A repeat is a press of a key already down, which the driver ignores.
    if (call("web_key", event.keyCode, 1)) event.preventDefault();
  });
  window.addEventListener("keyup", (event) => {
    if (call("web_key", event.keyCode, 0)) event.preventDefault();
  });
  // Releases the page will never see once it has lost the focus.
  window.addEventListener("blur", () => {
    for (const b of [0, 1, 2]) call("web_pointer_button", b, 0);
    call("web_key", 27, 0);
  });

  // --- the sound --------------------------------------------------------------

  function audioOpen(rate, chunkFrames) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) return false;
    let context;
    try {
      context = new Context({ sampleRate: rate, latencyHint: "interactive" });
    } catch (e) {
      console.error("veldrak: no audio context:", e);
      return false;
    }
    audio = { context, node: null, state: 0, chunkFrames };
    context.audioWorklet.addModule("audio.js").then(() => {
      const node = new AudioWorkletNode(context, "veldrak-output", {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { chunkFrames },
      });
      node.port.onmessage = (event) => feed(event.data);
      node.connect(context.destination);
      audio.node = node;
      audio.state = 1;
      window.veldrak.audio = audio;
    }, (e) => {
      console.error("veldrak: the sound worklet did not load:", e);
      audio.state = -1;
    });
    return true;
  }

  // Mixes the chunks the worklet asks for, as floats it plays as they are.
  function feed(chunks) {
    if (!audio || !audio.node) return;
    for (let n = 0; n < chunks; n++) {
      const at = call("web_audio_mix");
      const floats = new Float32Array(audio.chunkFrames * 2);
      if (at) {
        const words = new Uint16Array(Module.HEAPU8.buffer, at, floats.length);
        for (let i = 0; i < floats.length; i++) floats[i] = (words[i] - 32768) / 32768;
      }
      audio.node.port.postMessage(floats, [floats.buffer]);
    }
  }

  // Browsers let a page's audio start only on a press of the player's.
  function startSound() {
    if (!audio || audio.context.state === "running" || audio.context.state === "closed") return;
    audio.context.resume().catch((e) => {
      console.error("veldrak: the sound could not start:", e);
      showNote("Error initializing sound system", false);
    });
  }
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden && audio && audio.context.state === "suspended" && navigator.userActivation &&
        navigator.userActivation.hasBeenActive) startSound();
  });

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
      canvas.width = w;
      canvas.height = h;
      const image = context2d.createImageData(w, h);
      screen = { pixels, w, h, image, words: new Uint32Array(image.data.buffer) };
      fit();
      requestAnimationFrame(frame);
    },
    screenClose() {
      screen = null;
    },
    cursorSet(rgba, w, h, xfocus, yfocus) {
      cursor = { rgba, w, h, xfocus, yfocus, scale: 0, url: "" };
      applyCursor();
    },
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
    audioOpen,
    audioState() {
      return audio ? audio.state : -1;
    },
    audioClose() {
      if (!audio) return;
      if (audio.node) audio.node.disconnect();
      audio.context.close().catch(() => {});
      audio.state = -1;
    },
  };

  // What the page offers to look at it from outside (its tests): the audio
  // graph, the count of the program's frames (its rests), the scale, and
  // when the first frame was shown (ms from the start of the page's load).
  window.veldrak = {
    audio: null,
    rests: () => call("web_rests"),
    scale: () => scale,
    firstDrawn: () => firstDrawn,
  };

  // The files are fetched here, not packed: one that is missing or cannot be
  // fetched is simply absent, and the game says so in its own words.
  function fetchFiles() {
    Module.addRunDependency("veldrak-files");
    Promise.all(GAME_FILES.map((name) =>
      fetch(name, { cache: "no-cache" }).then((response) => {
        if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
        return response.arrayBuffer();
      }).then((bytes) => {
        Module.FS.writeFile("/" + name, new Uint8Array(bytes));
      }).catch((e) => console.error("veldrak: " + e.message))
    )).then(() => Module.removeRunDependency("veldrak-files"));
  }

  window.Module = {
    veldrakPage: page,
    preRun: [fetchFiles],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => showNote("The game stopped on an error: " + what, true),
  };

  fit();

  if ("serviceWorker" in navigator) {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((e) => console.error("veldrak: no offline copy:", e));
    });
  }
})();
