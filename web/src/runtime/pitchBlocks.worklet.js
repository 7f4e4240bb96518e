// Runs on the audio thread: gathers the microphone's first channel into blocks of the detector's
// hop and hands each one to the page, which listens; no analysis happens here.
class PitchBlocks extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.hop = options.processorOptions.hop;
    this.block = new Float32Array(this.hop);
    this.filled = 0;
  }

  process(inputs) {
    const input = inputs[0] && inputs[0][0];
    if (!input) return true;
    for (let i = 0; i < input.length; i++) {
      this.block[this.filled++] = input[i];
      if (this.filled === this.hop) {
        // Transferred, not copied: the block belongs to the page from here on.
        this.port.postMessage(this.block, [this.block.buffer]);
        this.block = new Float32Array(this.hop);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('pitch-blocks', PitchBlocks);
