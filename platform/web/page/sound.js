// The page's sound: the library's mixer output played through an AudioWorklet
// (audio.js) at the device's own rate. The one object it offers,
// window.veldrakSound, is what the sound driver (platform/web/src/wsound.c,
// through js/library.js) and the page call.
//
// Browsers let a page make and start its audio only on a press of the
// player's, and making an AudioContext takes a good part of a second on a slow
// machine, so nothing is made at start-up: the worklet's script is fetched
// before the program starts (the page waits for `ready`), the driver's open()
// only says whether sound can start, and the first press that can start it
// (gesture(), from the page's input events) makes the context.
//
// Failures at start-up (this script, the worklet's script or Web Audio
// missing) are the game's to report: open() fails and the game says its sound
// could not start, as it does natively. A later refusal (the browser not
// letting the audio run) leaves the game playing in silence, with a notice.
"use strict";

(function () {
  const WORKLET = "audio.js";
  const FETCH_LIMIT_MS = 20000;   // a script that never comes: sound off, said so
  const START_LIMIT_MS = 3000;    // a press that should have started it
  const GAPS_KEPT = 1000;
  const REFUSED = "The browser did not let the page play sound: the game goes on in silence.";
  const DAMAGED = "The sound's worklet (audio.js) is damaged: the game goes on in silence. " +
    "Please reload the page; if it stays so, the copy on this site is broken.";

  const Context = window.AudioContext || window.webkitAudioContext;
  // The worklet's script, kept as text until the first press: making its
  // address asks the browser's own process, which costs several milliseconds
  // while the page loads.
  let workletText = null;
  let workletUrl = null;
  let wanted = null;              // { rate, chunkFrames } once the driver opened
  let audio = null;               // { context, node, rate, chunkFrames, gaps, gapFrom }
  let pressed = false;            // a press came before the driver opened
  let refused = false;
  const timings = { contextMs: null };

  // The worklet's script, fetched now so that a press can start the sound at
  // once, and so that a script that is missing is known before the game asks.
  function fetchWorklet() {
    if (!Context || !window.AudioWorkletNode) return Promise.resolve();
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), FETCH_LIMIT_MS);
    return fetch(WORKLET, { cache: "no-cache", signal: abort.signal }).then((response) => {
      if (!response.ok) throw new Error(`${WORKLET}: ${response.status} ${response.statusText}`);
      return response.text();
    }).then((text) => {
      workletText = text;
    }).catch((e) => {
      console.error("veldrak: the sound's worklet did not load:", e);
    }).finally(() => clearTimeout(timer));
  }

  function showRefused(e, words) {
    if (e) console.error("veldrak: the sound could not start:", e);
    if (refused) return;
    refused = true;
    // The page's own notices: dismissable, over the game, which plays on.
    const notice = window.veldrak.notice(words || REFUSED);
    notice.id = "sound-notice";
  }

  // Mixes the chunks the worklet asks for, as floats it plays as they are.
  function feed(chunks) {
    const mix = window.Module && Module.calledRun && Module._web_audio_mix;
    if (!audio || !audio.node || !mix) return;
    for (let n = 0; n < chunks; n++) {
      const at = mix();
      const floats = new Float32Array(audio.chunkFrames * 2);
      if (at) {
        const words = new Uint16Array(Module.HEAPU8.buffer, at, floats.length);
        for (let i = 0; i < floats.length; i++) floats[i] = (words[i] - 32768) / 32768;
      }
      audio.node.port.postMessage(floats, [floats.buffer]);
    }
  }

  // Within a press: make the context (the device's rate) and ask it to run.
  function start() {
    if (refused || !wanted) return;
    if (audio) {
      if (audio.context.state === "suspended") audio.context.resume().catch(showRefused);
      return;
    }
    let context;
    const t0 = performance.now();
    try {
      context = new Context({ latencyHint: "interactive" });
    } catch (e) {
      showRefused(e);
      return;
    }
    timings.contextMs = performance.now() - t0;
    audio = { context, node: null, rate: wanted.rate, chunkFrames: wanted.chunkFrames, gaps: [], gapFrom: -1 };
    const mine = audio;
    context.resume().catch(showRefused);
    if (!workletUrl) workletUrl = URL.createObjectURL(new Blob([workletText], { type: "text/javascript" }));
    context.audioWorklet.addModule(workletUrl).then(() => {
      if (audio !== mine) return;
      const node = new AudioWorkletNode(context, "veldrak-output", {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { chunkFrames: mine.chunkFrames, rate: mine.rate },
      });
      node.port.onmessage = (event) => {
        if (typeof event.data === "number") {
          feed(event.data);
          return;
        }
        // The gaps the worklet played for want of chunks: the latest ones, and
        // one still open, for whoever looks into why the sound broke up.
        if (event.data.dry) {
          mine.gaps.push(event.data.dry);
          if (mine.gaps.length > GAPS_KEPT) mine.gaps.shift();
          mine.gapFrom = -1;
        } else {
          mine.gapFrom = event.data.dryFrom;
        }
      };
      node.connect(context.destination);
      mine.node = node;
    }, (e) => showRefused(e, DAMAGED)).catch(showRefused);
    setTimeout(() => {
      if (audio === mine && context.state !== "running") showRefused(new Error("the audio never ran"));
    }, START_LIMIT_MS);
  }

  document.addEventListener("visibilitychange", () => {
    if (!document.hidden && audio && audio.context.state === "suspended" && navigator.userActivation &&
        navigator.userActivation.hasBeenActive) start();
  });

  window.veldrakSound = {
    // Settles when the worklet's script has come or failed: the page starts
    // the program after it.
    ready: fetchWorklet(),
    // The driver's: whether the sound can start at all.
    open(rate, chunkFrames) {
      if (!Context || !window.AudioWorkletNode || workletText === null) return false;
      wanted = { rate, chunkFrames };
      if (pressed || (navigator.userActivation && navigator.userActivation.hasBeenActive)) start();
      return true;
    },
    // 0 waiting for a press, 1 playing, -1 closed or refused.
    state() {
      if (refused || !wanted) return -1;
      if (!audio || !audio.node) return 0;
      return audio.context.state === "running" ? 1 : audio.context.state === "closed" ? -1 : 0;
    },
    close() {
      wanted = null;
      if (!audio) return;
      if (audio.node) audio.node.disconnect();
      audio.context.close().catch(() => {});
      audio = null;
    },
    // From any input event of the player's.
    gesture() {
      pressed = true;
      start();
    },
    // For the page's tests: the audio graph, and how long the context took.
    graph: () => audio,
    timings,
  };
})();
