// What the browser tests of the practice screen put into the page before it loads: a random
// source that replays a fixed list (then a fixed value), and a record of every oscillator started,
// with its frequency, the start time asked for, and the audio clock and the context's state at the
// call. A time already past starts the oscillator at once, so it sounds at the later of the two.
import type { Page } from 'playwright-core';

export interface RecordedTone {
  frequency: number;
  start: number;
  type: string;
  clock: number;
  running: boolean;
}

// `busy`: the main thread works 30 ms in every 100 ms, as a loaded page might.
export async function preparePage(
  page: Page,
  options: { random: number[]; fallback: number; busy?: boolean },
): Promise<void> {
  await page.addInitScript(({ random, fallback, busy }) => {
    const draws = [...random];
    Math.random = () => (draws.length > 0 ? draws.shift()! : fallback);
    const tones: RecordedTone[] = [];
    (window as unknown as { __tones: typeof tones }).__tones = tones;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (this: OscillatorNode, when?: number) {
      tones.push({
        frequency: this.frequency.value,
        start: when ?? 0,
        type: this.type,
        clock: this.context.currentTime,
        running: this.context.state === 'running',
      });
      return start.call(this, when);
    };
    if (busy) {
      setInterval(() => {
        const end = performance.now() + 30;
        while (performance.now() < end) {
          // busy
        }
      }, 100);
    }
  }, options);
}

// The tones of notes (not vibrato, whose oscillators run at a few hertz).
export async function recordedTones(page: Page): Promise<RecordedTone[]> {
  const tones = await page.evaluate(() => (window as unknown as { __tones: RecordedTone[] }).__tones);
  return tones.filter((tone) => tone.frequency > 20);
}

// The note buttons answer once the target note has sounded: until then they wait, disabled.
export async function targetSounded(page: Page): Promise<void> {
  await page.locator('.note-button-active:not([disabled])').first().waitFor();
}
