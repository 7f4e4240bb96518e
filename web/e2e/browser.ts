import { chromium, type Browser } from 'playwright-core';

// Debian's Chromium: test tools cannot download a browser of their own here. Playwright gives
// each launch a fresh profile of its own. `extraArgs` add to the usual flags.
export async function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  });
}
