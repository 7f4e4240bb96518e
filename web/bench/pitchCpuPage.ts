// Benchmark page: the WebAssembly pitch detector on the page's thread at 48 kHz. First N seconds
// of a sung note in noise, timed second by second; then live, fed by an AudioWorklet in blocks of
// the detector's hop from a sawtooth oscillator, as the microphone would feed it.
import { loadCore } from '../src/core';
// The page's own worklet, as the microphone loads it.
import workletUrl from '../src/runtime/pitchBlocks.worklet.js?url&no-inline';

const rate = 48000;

export interface PitchCpuReport {
  seconds: number;
  bestMsPerSecond: number;
  medianMsPerSecond: number;
  notes: number;
  live: {
    seconds: number;
    pushes: number;
    busyMs: number;
    medianPushMs: number;
    slowestPushMs: number;
    notes: number;
  };
}

// A sawtooth at 220 Hz with 40 cents of vibrato and white noise 20 dB down, in notes of 0.8 s
// with 0.2 s of noise between them.
function sungNotes(seconds: number): Float32Array {
  const out = new Float32Array(seconds * rate);
  let phase = 0;
  let seed = 1;
  const noise = () => {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    return seed / 4294967296 - 0.5;
  };
  for (let i = 0; i < out.length; i++) {
    const t = i / rate;
    const sounding = t % 1 < 0.8;
    phase += (2 * Math.PI * 220 * Math.pow(2, (40 * Math.sin(2 * Math.PI * 5.5 * t)) / 1200)) / rate;
    let y = 0;
    if (sounding) for (let k = 1; k <= 20; k++) y += Math.sin(k * phase) / k;
    out[i] = 0.05 * y + 0.01 * noise();
  }
  return out;
}

async function live(seconds: number): Promise<PitchCpuReport['live']> {
  const core = await loadCore();
  const listener = new core.HeldNoteListener(rate);
  const context = new AudioContext({ sampleRate: rate });
  await context.audioWorklet.addModule(workletUrl);
  const node = new AudioWorkletNode(context, 'pitch-blocks', { processorOptions: { hop: listener.hopSize() } });
  const oscillator = new OscillatorNode(context, { type: 'sawtooth', frequency: 220 });
  const gain = new GainNode(context, { gain: 0.1 });
  const silent = new GainNode(context, { gain: 0 });
  oscillator.connect(gain).connect(node).connect(silent).connect(context.destination);
  const report = { seconds: 0, pushes: 0, busyMs: 0, medianPushMs: 0, slowestPushMs: 0, notes: 0 };
  const times: number[] = [];
  node.port.onmessage = (event: MessageEvent<Float32Array>) => {
    const start = performance.now();
    if (listener.push(event.data)) report.notes++;
    listener.frame();
    const ms = performance.now() - start;
    report.pushes++;
    report.busyMs += ms;
    report.slowestPushMs = Math.max(report.slowestPushMs, ms);
    times.push(ms);
  };
  await context.resume();
  const startTime = context.currentTime;
  oscillator.start();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  report.seconds = context.currentTime - startTime;
  node.port.onmessage = null;
  times.sort((a, b) => a - b);
  report.medianPushMs = times[Math.floor(times.length / 2)] ?? 0;
  oscillator.stop();
  await context.close();
  listener.delete();
  return report;
}

async function run(seconds: number): Promise<PitchCpuReport> {
  const core = await loadCore();
  const listener = new core.HeldNoteListener(rate);
  const hop = listener.hopSize();
  const signal = sungNotes(seconds);
  const perSecond: number[] = [];
  let notes = 0;
  for (let s = 0; s < seconds; s++) {
    const start = performance.now();
    for (let at = s * rate; at + hop <= (s + 1) * rate; at += hop) {
      if (listener.push(signal.subarray(at, at + hop))) notes++;
    }
    perSecond.push(performance.now() - start);
  }
  listener.delete();
  perSecond.sort((a, b) => a - b);
  return {
    seconds,
    bestMsPerSecond: perSecond[0]!,
    medianMsPerSecond: perSecond[Math.floor(perSecond.length / 2)]!,
    notes,
    live: await live(5),
  };
}

declare global {
  interface Window {
    runPitchCpu: typeof run;
  }
}
window.runPitchCpu = run;
document.body.dataset.ready = 'true';
