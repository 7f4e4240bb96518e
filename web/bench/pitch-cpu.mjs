// CPU of the WebAssembly pitch detector in Debian's Chromium at 48 kHz: runs the benchmark page
// and prints the share of one core it takes, timed on N seconds of audio and live from an
// AudioWorklet.
import { withBenchPage } from './benchPage.mjs';

const seconds = Number(process.argv[2] ?? 30);
// Cross-origin isolation gives performance.now() its fine resolution (5 µs, not 100 µs).
const isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
await withBenchPage(
  'pitch-cpu.html',
  async (page) => {
    if (!(await page.evaluate(() => window.crossOriginIsolated)))
      throw new Error('the page is not cross-origin isolated');
    const r = await page.evaluate((n) => window.runPitchCpu(n), seconds);
    const share = (ms) => `${(ms / 10).toFixed(2)} %`;
    console.log(`pitch detector in Chromium, 48 kHz (target <= 5 % of one core):`);
    console.log(
      `  ${r.seconds} s of sung notes: ${r.bestMsPerSecond.toFixed(1)} ms per second of audio at best (${share(r.bestMsPerSecond)}),` +
        ` ${r.medianMsPerSecond.toFixed(1)} ms median (${share(r.medianMsPerSecond)}); ${r.notes} notes heard`,
    );
    const l = r.live;
    console.log(
      `  live from an AudioWorklet: ${l.pushes} blocks in ${l.seconds.toFixed(1)} s of audio, ${share(l.busyMs / l.seconds)} of one core` +
        ` (${share((l.medianPushMs * l.pushes) / l.seconds)} at the median block's ${l.medianPushMs.toFixed(3)} ms),` +
        ` slowest block ${l.slowestPushMs.toFixed(2)} ms; ${l.notes} note heard`,
    );
  },
  { headers: isolated },
);
