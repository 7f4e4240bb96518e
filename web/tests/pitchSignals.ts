// Synthetic microphone signals for the pitch detector's tests: a sum of harmonics at a pitch that
// may carry vibrato and jump, framed by silence, with deterministic white noise.

export interface Stretch {
  seconds: number;
  /** 0 is silence. */
  hz: number;
}

export interface ToneOptions {
  rate: number;
  stretches: Stretch[];
  /** Amplitude of harmonic 1, 2, …; a sine by default. */
  harmonics?: number[];
  vibratoCents?: number;
  vibratoHz?: number;
  amplitude?: number;
  /** Standard deviation of the added white noise. */
  noise?: number;
  seed?: number;
}

// mulberry32: a small seeded generator, so every run hears the same noise.
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function tone(options: ToneOptions): Float32Array {
  const { rate, stretches, harmonics = [1], vibratoCents = 0, vibratoHz = 5.5, amplitude = 0.1 } = options;
  const total = stretches.reduce((n, s) => n + Math.round(s.seconds * rate), 0);
  const out = new Float32Array(total);
  const random = seeded(options.seed ?? 1);
  let phase = 0;
  let i = 0;
  for (const stretch of stretches) {
    const count = Math.round(stretch.seconds * rate);
    for (let k = 0; k < count; k++, i++) {
      let y = 0;
      if (stretch.hz > 0) {
        const hz = stretch.hz * Math.pow(2, (vibratoCents * Math.sin((2 * Math.PI * vibratoHz * i) / rate)) / 1200);
        phase += (2 * Math.PI * hz) / rate;
        harmonics.forEach((a, h) => (y += a * Math.sin((h + 1) * phase)));
      }
      // Box–Muller, one of the pair.
      const noise = options.noise
        ? options.noise * Math.sqrt(-2 * Math.log(1 - random())) * Math.cos(2 * Math.PI * random())
        : 0;
      out[i] = amplitude * y + noise;
    }
  }
  return out;
}

export const sawtooth = Array.from({ length: 30 }, (_, k) => 1 / (k + 1));

export function midiHz(midi: number): number {
  return 440 * Math.pow(2, (midi - 69) / 12);
}
