// The web build's sound output, an AudioWorklet: it plays the library's mixer
// output, which the page mixes in chunks on the main thread and posts here.
// When the queue runs low it asks the page for more; while the queue is empty
// it plays silence.
class VeldrakOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.chunkFrames = options.processorOptions.chunkFrames;
    // About 70 ms at 44100 Hz: enough for a page busy with a frame.
    this.lowFrames = 3 * this.chunkFrames;
    this.queue = [];
    this.at = 0;
    this.queuedFrames = 0;
    this.askedChunks = 0;
    this.port.onmessage = (event) => {
      this.queue.push(event.data);
      this.queuedFrames += event.data.length / 2;
      this.askedChunks -= 1;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; i++) {
      const chunk = this.queue[0];
      if (!chunk) {
        left[i] = 0;
        right[i] = 0;
        continue;
      }
      left[i] = chunk[this.at];
      right[i] = chunk[this.at + 1];
      this.at += 2;
      this.queuedFrames -= 1;
      if (this.at >= chunk.length) {
        this.queue.shift();
        this.at = 0;
      }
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
