import { afterAll, beforeAll, expect, it } from 'vitest';
import { createServer, type ViteDevServer } from 'vite';
import type { Browser, Page } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './browser';
import type { SoundEffect } from '../src/core';
import type { Measurement } from './synthPage';

let server: ViteDevServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  // Vite serves the test page and compiles the synthesiser's sources as the interface uses them.
  server = await createServer({
    root: fileURLToPath(new URL('..', import.meta.url)),
    server: { host: '127.0.0.1', port: 0, strictPort: false },
    logLevel: 'silent',
  });
  await server.listen();
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(new URL('e2e/synth.html', server.resolvedUrls!.local[0]).href);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const note = (degree: string, key: string, octaveOffset: number, instrument: string, octaveReference = 'C3') =>
  ({
    type: 'playNote',
    degree,
    key,
    mode: 'major',
    octaveOffset,
    instrument,
    octaveReference,
    delayMs: 0,
  }) as SoundEffect;

it.each([
  ['piano', note('Do', 'A', 0, 'piano', 'C4'), 440],
  ['guitar', note('Sol', 'D', -1, 'guitar'), 110],
  ['violin', note('La', 'G', 1, 'violin'), 659.2551],
  ['organ', note('Mi', 'C', 0, 'organ'), 164.8138],
] as const)('renders a %s note with its fundamental where the plan puts it', async (_, sound, hertz) => {
  const m: Measurement = await page.evaluate(
    (s) => (window as unknown as { measure(s: SoundEffect): Promise<Measurement> }).measure(s),
    sound,
  );
  expect(m.planned).toBeCloseTo(hertz, 3);
  // The violin's vibrato swings by 1 %; the others stay put.
  expect(Math.abs(m.strongest - m.planned)).toBeLessThanOrEqual(sound.instrument === 'violin' ? m.planned * 0.01 : 1);
  expect(m.soundingRms).toBeGreaterThan(0.01);
  expect(m.afterStopRms).toBe(0);
});
