// Onset timing of the scale run, the interval demonstration, the note after the lead-in, the cadence
// and the walk to Do, with the main thread busy 30 ms in every 100 ms: runs the benchmark page in
// Debian's Chromium and prints the worst error of each group against its intended offsets.
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createServer } from 'vite';

const rounds = Number(process.argv[2] ?? 5);
const server = await createServer({
  root: fileURLToPath(new URL('..', import.meta.url)),
  server: { host: '127.0.0.1', port: 0, strictPort: false },
  logLevel: 'silent',
});
await server.listen();
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--autoplay-policy=no-user-gesture-required',
  ],
});
try {
  const page = await browser.newPage();
  await page.goto(new URL('bench/audio-timing.html', server.resolvedUrls.local[0]).href);
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
  const reports = await page.evaluate((n) => window.runAudioTiming(n), rounds);
  const worst = new Map();
  for (const r of reports) worst.set(r.name, Math.max(worst.get(r.name) ?? 0, r.worstErrorMs));
  const first = reports[0];
  console.log(`first exercise after load: an oscillator started ${first.worstLateMs.toFixed(2)} ms after its time`);
  const late = Math.max(...reports.map((r) => r.worstLateMs));
  console.log(`every group: the latest oscillator started ${late.toFixed(2)} ms after its time`);
  console.log(`audio timing (${rounds} rounds, main thread busy 30 ms every 100 ms): worst onset error`);
  for (const [name, ms] of worst) {
    // An onset that never came within the group's window counts as missing, not as a number.
    console.log(`  ${name}: ${Number.isFinite(ms) ? `${ms.toFixed(2)} ms` : 'an onset missed its measuring window'}`);
  }
} finally {
  await browser.close();
  await server.close();
}
