// The one way Debian's Chromium is started for the interface's browser tests, its benchmarks and the
// AppStream screenshots (test tools cannot download a browser of their own here): headless, without a
// sandbox (tests run as root) or a GPU, and with nothing of its own running beside the page, so that
// neither a test nor a figure depends on the network or on Chromium's background work.
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Playwright gives each launch a fresh profile of its own. `extraArgs` add to the usual flags.
export function launchChromium(extraArgs = []) {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: [...chromiumFlags, ...extraArgs] });
}
