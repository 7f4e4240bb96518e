// The browser tests start Chromium the way the benchmarks and the screenshots do.
export { launchChromium } from '../scripts/chromium.mjs';
