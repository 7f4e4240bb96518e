// A benchmark page of bench/ served by Vite from the sources and opened in Debian's Chromium, where
// sound may start without a gesture. `run(page)` does the measuring; everything is closed after it.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { launchChromium } from '../scripts/chromium.mjs';

export async function withBenchPage(html, run, { headers } = {}) {
  const server = await createServer({
    root: fileURLToPath(new URL('..', import.meta.url)),
    server: { host: '127.0.0.1', port: 0, strictPort: false, headers },
    logLevel: 'silent',
  });
  await server.listen();
  const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error(`${html}: ${e.message}`));
    await page.goto(new URL(`bench/${html}`, server.resolvedUrls.local[0]).href);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    return await run(page);
  } finally {
    await browser.close();
    await server.close();
  }
}
