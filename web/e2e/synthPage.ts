// Test page: renders the synthesiser's sounds offline in the browser and measures them.
import { loadCore, type SoundEffect } from '../src/core';
import { planSound, Synthesiser } from '../src/runtime/synth';

const SAMPLE_RATE = 44_100;

// Magnitude of the signal's component at `frequency` (Goertzel).
function magnitude(samples: Float32Array, frequency: number): number {
  const w = (2 * Math.PI * frequency) / SAMPLE_RATE;
  const coefficient = 2 * Math.cos(w);
  let s1 = 0;
  let s2 = 0;
  for (let i = 0; i < samples.length; i++) {
    const s0 = samples[i]! + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return Math.sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2);
}

function rms(samples: Float32Array): number {
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / Math.max(1, samples.length));
}

export interface Measurement {
  planned: number;
  strongest: number;
  soundingRms: number;
  afterStopRms: number;
}

async function measure(sound: SoundEffect): Promise<Measurement> {
  const core = await loadCore();
  const context = new OfflineAudioContext(1, Math.round(SAMPLE_RATE * 1.3), SAMPLE_RATE);
  new Synthesiser(core, () => context).play([sound]);
  const planned = planSound(core, sound, 0)[0]!.partials[0]!.frequency;
  const samples = (await context.startRendering()).getChannelData(0);
  const head = samples.subarray(0, SAMPLE_RATE / 2);
  let strongest = 0;
  let best = -1;
  for (let f = planned / 2; f <= planned * 4; f += 0.5) {
    const m = magnitude(head, f);
    if (m > best) {
      best = m;
      strongest = f;
    }
  }
  return {
    planned,
    strongest,
    soundingRms: rms(head),
    afterStopRms: rms(samples.subarray(Math.round(SAMPLE_RATE * 1.1))),
  };
}

(window as unknown as { measure: typeof measure }).measure = measure;
document.body.dataset.ready = 'true';
