// Lighthouse scores of the practice screen ("/", signed out), mobile (4× slower CPU, slow 4G, both
// simulated) and desktop, every category, on the real build served by the real pimlow-server in
// Debian's Chromium, each run in a fresh profile. Prints the median of each figure with its range.
// The simulated CPU figures (blocking time above all) scale with the machine's own load, which
// Lighthouse's benchmark index shows: give an earlier build's dist as well to measure both, run by
// run in turn, under the same load.
// Usage (from web/): node bench/lighthouse.mjs <pimlow-server> <dist> [runs] [earlier dist]
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';
import { chromiumFlags, chromiumPath } from '../scripts/chromium.mjs';
import { startServer } from './server.mjs';

const [serverBin, dist, runsText = '5', earlierDist] = process.argv.slice(2);
const runs = Number(runsText);
const builds = [['this build', dist]];
if (earlierDist) builds.push(['earlier build', earlierDist]);

const forms = [
  ['mobile', undefined],
  ['desktop', desktopConfig],
];
const metrics = [
  ['first-contentful-paint', 'FCP', ' ms'],
  ['largest-contentful-paint', 'LCP', ' ms'],
  ['total-blocking-time', 'TBT', ' ms'],
  ['cumulative-layout-shift', 'CLS', ''],
  ['speed-index', 'SI', ' ms'],
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values, digits = 0) => {
  const [low, high] = [Math.min(...values), Math.max(...values)];
  const m = median(values).toFixed(digits);
  return low === high ? m : `${m} (${low.toFixed(digits)}–${high.toFixed(digits)})`;
};
const push = (map, key, value) => map.set(key, [...(map.get(key) ?? []), value]);

async function audit(url, config) {
  // Lighthouse drives Chromium through its own launcher, with the usual path and flags.
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath,
    chromeFlags: ['--headless=new', ...chromiumFlags],
  });
  try {
    const { lhr } = await lighthouse(url, { port: chrome.port, logLevel: 'error', output: 'json' }, config);
    if (lhr.runtimeError) throw new Error(`lighthouse: ${lhr.runtimeError.message}`);
    return lhr;
  } finally {
    await chrome.kill();
  }
}

const servers = await Promise.all(builds.map(([, folder]) => startServer(serverBin, folder)));
try {
  for (const [form, config] of forms) {
    const results = builds.map(() => ({ scores: new Map(), figures: new Map(), short: new Set() }));
    for (let run = 0; run < runs; run += 1) {
      for (const [index, server] of servers.entries()) {
        const lhr = await audit(server.url, config);
        const { scores, figures, short } = results[index];
        for (const category of Object.values(lhr.categories)) {
          push(scores, category.title, Math.round(category.score * 100));
          if (category.id === 'performance') continue;
          for (const ref of category.auditRefs) {
            const { id, score, title } = lhr.audits[ref.id];
            if (ref.weight > 0 && score !== null && score < 1) short.add(`${category.title}: ${id} (${title})`);
          }
        }
        for (const [id, name] of metrics) push(figures, name, lhr.audits[id].numericValue);
        push(figures, 'benchmark index', lhr.environment.benchmarkIndex);
      }
    }
    for (const [index, [name]] of builds.entries()) {
      const { scores, figures, short } = results[index];
      const label = `lighthouse ${form}, ${name}`;
      console.log(`${label} (median of ${runs}): ${[...scores].map(([t, v]) => `${t} ${spread(v)}`).join(', ')}`);
      const detail = metrics.map(([, metric, unit]) => `${metric} ${spread(figures.get(metric), unit ? 0 : 3)}${unit}`);
      console.log(`${label}: ${detail.join(', ')}; benchmark index ${spread(figures.get('benchmark index'))}`);
      for (const line of short) console.log(`${label}, short of full marks: ${line}`);
    }
  }
} finally {
  for (const server of servers) server.stop();
}
