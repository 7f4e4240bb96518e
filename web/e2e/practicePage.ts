// What the browser tests of the practice screen put into the page before it loads: a random
// source that replays a fixed list (then a fixed value), and a record of every oscillator started,
// with its frequency and start time on the audio clock.
import type { Page } from 'playwright-core';

export interface RecordedTone {
  frequency: number;
  start: number;
  type: string;
}

export async function preparePage(page: Page, options: { random: number[]; fallback: number }): Promise<void> {
  await page.addInitScript(({ random, fallback }) => {
    const draws = [...random];
    Math.random = () => (draws.length > 0 ? draws.shift()! : fallback);
    const tones: { frequency: number; start: number; type: string }[] = [];
    (window as unknown as { __tones: typeof tones }).__tones = tones;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (this: OscillatorNode, when?: number) {
      tones.push({ frequency: this.frequency.value, start: when ?? 0, type: this.type });
      return start.call(this, when);
    };
  }, options);
}

// The tones of notes (not vibrato, whose oscillators run at a few hertz).
export async function recordedTones(page: Page): Promise<RecordedTone[]> {
  const tones = await page.evaluate(() => (window as unknown as { __tones: RecordedTone[] }).__tones);
  return tones.filter((tone) => tone.frequency > 20);
}
