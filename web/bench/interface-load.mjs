// Load figures of the interface, measured on the real build served by the real pimlow-server in
// Debian's Chromium: compressed size of the script and styles the first page loads (the core
// apart: its script and binary), and the time from navigation to the first drawn frame and to an
// interactive header.
// Usage (from web/): node bench/interface-load.mjs <pimlow-server> <dist> [runs]
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { launchChromium } from '../scripts/chromium.mjs';
import { startServer } from './server.mjs';

const [serverBin, dist, runsText = '15'] = process.argv.slice(2);

const gzip = (bytes) => gzipSync(bytes, { level: 9 }).length;
const brotli = (bytes) =>
  brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
  }).length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

// What index.html makes the browser fetch before anything is drawn.
const html = readFileSync(join(dist, 'index.html'), 'utf8');
const firstLoad = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)]
  .map((m) => m[1])
  .filter((path) => !path.includes('pimlow-core'));
const totals = {
  js: { raw: 0, gzip: 0, brotli: 0 },
  css: { raw: 0, gzip: 0, brotli: 0 },
};
for (const path of firstLoad) {
  const bytes = readFileSync(join(dist, path));
  const kind = path.endsWith('.css') ? 'css' : 'js';
  totals[kind].raw += bytes.length;
  totals[kind].gzip += gzip(bytes);
  totals[kind].brotli += brotli(bytes);
}
const coreFiles = readdirSync(join(dist, 'assets')).filter((name) => /^pimlow-core-[^.]+\.(js|wasm)$/.test(name));

console.log(`interface: first load ${firstLoad.join(', ')}`);
for (const kind of ['js', 'css']) {
  const t = totals[kind];
  console.log(`interface: first-load ${kind}: ${kb(t.raw)} raw, ${kb(t.gzip)} gzip, ${kb(t.brotli)} Brotli`);
}
for (const name of coreFiles) {
  const bytes = readFileSync(join(dist, 'assets', name));
  const preloaded = html.includes(`/assets/${name}`);
  console.log(
    `interface: core ${name}: ${kb(bytes.length)} raw, ${kb(brotli(bytes))} Brotli` +
      ` (${preloaded ? 'preloaded by the page' : 'loaded on use'})`,
  );
}

const server = await startServer(serverBin, dist);

const browser = await launchChromium();
const firstPaint = [];
const headerReady = [];
const runs = Number(runsText);
for (let run = 0; run <= runs; run += 1) {
  // A fresh profile each time: nothing cached, no offline worker yet.
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.addInitScript(() => {
    const observer = new MutationObserver(() => {
      if (document.querySelector('.product-title')) {
        window.__headerReady = performance.now();
        observer.disconnect();
      }
    });
    observer.observe(document, { childList: true, subtree: true });
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__headerReady !== undefined);
  // The header can be in the page before the paint that shows it has been recorded.
  await page.waitForFunction(() => performance.getEntriesByName('first-paint').length > 0);
  const figures = await page.evaluate(() => ({
    paint: performance.getEntriesByName('first-paint')[0].startTime,
    header: window.__headerReady,
  }));
  // The first run warms the server's file cache and Chromium's code cache; it is not counted.
  if (run > 0) {
    firstPaint.push(figures.paint);
    headerReady.push(figures.header);
  }
  await context.close();
}
await browser.close();
server.stop();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (values) => `median ${median(values).toFixed(0)} ms, max ${Math.max(...values).toFixed(0)} ms`;
console.log(`interface: navigation to first paint (${runs} runs): ${ms(firstPaint)}`);
console.log(`interface: navigation to interactive header (${runs} runs): ${ms(headerReady)}`);
