// A voice for Chromium's fake microphone: sung notes written to a WAV file the capture device plays
// (in a loop), and a Chromium whose only microphone is that file, granted without a prompt.
import { writeFileSync } from 'node:fs';
import type { Browser } from 'playwright-core';
import { launchChromium } from './browser';

const RATE = 48000;

export interface Singing {
  lead: number; // seconds of silence before the first note
  note: number; // seconds each note is sung
  gap: number; // seconds of silence after each note
  tail: number; // seconds of silence after the last gap, before the file loops
}

// Each note 0.03 s in and out, with harmonics falling off and a gentle vibrato, as a voice sings a
// vowel; 16-bit mono PCM.
export function writeSungWav(file: string, midis: number[], singing: Singing): string {
  const { lead, note, gap, tail } = singing;
  const samples = Math.round((lead + midis.length * (note + gap) + tail) * RATE);
  const data = Buffer.alloc(44 + samples * 2);
  let phase = 0;
  for (let i = 0; i < samples; i++) {
    const t = i / RATE - lead;
    const index = Math.floor(t / (note + gap));
    const within = t - index * (note + gap);
    let y = 0;
    if (t >= 0 && index < midis.length && within < note) {
      const hz = 440 * Math.pow(2, (midis[index]! - 69) / 12);
      const envelope = Math.min(1, within / 0.03, (note - within) / 0.03);
      phase += (2 * Math.PI * hz * Math.pow(2, (30 * Math.sin(2 * Math.PI * 5.5 * t)) / 1200)) / RATE;
      for (let k = 1; k <= 8; k++) y += Math.sin(k * phase) / (k * k);
      y *= 0.3 * envelope;
    }
    data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, y)) * 32767), 44 + i * 2);
  }
  data.write('RIFF', 0);
  data.writeUInt32LE(36 + samples * 2, 4);
  data.write('WAVEfmt ', 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20); // PCM
  data.writeUInt16LE(1, 22); // mono
  data.writeUInt32LE(RATE, 24);
  data.writeUInt32LE(RATE * 2, 28);
  data.writeUInt16LE(2, 32);
  data.writeUInt16LE(16, 34);
  data.write('data', 36);
  data.writeUInt32LE(samples * 2, 40);
  writeFileSync(file, data);
  return file;
}

export function launchWithMicrophone(wav: string): Promise<Browser> {
  return launchChromium([
    '--use-fake-device-for-media-stream',
    '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${wav}`,
  ]);
}
