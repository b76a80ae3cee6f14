// The web build's sound output: an AudioWorkletProcessor that plays the
// library's mixer output, interleaved stereo floats at the mixer's rate, at
// the device's rate, taking each output frame between the two input frames
// around it. It keeps a few chunks queued and asks the page for more; while
// the queue is empty it plays silence, and tells the page where that gap began
// and ended (in the context's frames), since a stall of the page's main thread
// is heard as one.
class VeldrakOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunkFrames = options.processorOptions.chunkFrames;
    // The mixer's frames per output frame.
    this.step = options.processorOptions.rate / sampleRate;
    // About 70 ms: enough for a page busy with a frame. Each time the queue
    // runs dry it grows by a chunk, to about 280 ms: WebKitGTK's output
    // takes its frames in bursts larger than 70 ms.
    this.lowFrames = 3 * this.chunkFrames;
    this.mostFrames = 12 * this.chunkFrames;
    this.queue = [];
    this.at = 0;
    this.queuedFrames = 0;
    this.askedChunks = 0;
    // The input frames before and after the output, and where it lies between.
    this.last = [0, 0];
    this.next = [0, 0];
    this.phase = 1;
    this.nextDry = true;
    this.played = false;
    // The context frame where the silence of an empty queue began, or -1.
    this.dryFrom = -1;
    this.port.onmessage = (event) => {
      this.queue.push(event.data);
      this.queuedFrames += event.data.length / 2;
      this.askedChunks -= 1;
    };
  }

  // The next input frame into this.next; silence while none has come.
  take() {
    this.last[0] = this.next[0];
    this.last[1] = this.next[1];
    const chunk = this.queue[0];
    if (!chunk) {
      this.next[0] = 0;
      this.next[1] = 0;
      this.nextDry = true;
      return;
    }
    this.nextDry = false;
    this.played = true;
    this.next[0] = chunk[this.at];
    this.next[1] = chunk[this.at + 1];
    this.at += 2;
    this.queuedFrames -= 1;
    if (this.at >= chunk.length) {
      this.queue.shift();
      this.at = 0;
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; i++) {
      while (this.phase >= 1) {
        this.take();
        this.phase -= 1;
      }
      // Both ends said at once: a gap still open when the page looks is known.
      if (this.nextDry !== (this.dryFrom >= 0)) {
        if (this.nextDry) {
          this.dryFrom = currentFrame + i;
          if (this.played) this.lowFrames = Math.min(this.lowFrames + this.chunkFrames, this.mostFrames);
          this.port.postMessage({ dryFrom: this.dryFrom });
        } else {
          this.port.postMessage({ dry: [this.dryFrom, currentFrame + i] });
          this.dryFrom = -1;
        }
      }
      left[i] = this.last[0] + (this.next[0] - this.last[0]) * this.phase;
      right[i] = this.last[1] + (this.next[1] - this.last[1]) * this.phase;
      this.phase += this.step;
    }
    const want = Math.ceil((this.lowFrames - this.queuedFrames) / this.chunkFrames) - this.askedChunks;
    if (want > 0) {
      this.askedChunks += want;
      this.port.postMessage(want);
    }
    return true;
  }
}

registerProcessor("veldrak-output", VeldrakOutput);
