// Onset timing of the scale run, the interval demonstration, the note after the lead-in, the cadence
// and the walk to Do, with the main thread busy 30 ms in every 100 ms: runs the benchmark page in
// Debian's Chromium and prints the worst error of each group against its intended offsets.
import { withBenchPage } from './benchPage.mjs';

const rounds = Number(process.argv[2] ?? 5);
await withBenchPage('audio-timing.html', async (page) => {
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
});
