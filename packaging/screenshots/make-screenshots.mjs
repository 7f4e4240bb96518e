#!/usr/bin/env node
// Makes the AppStream screenshots (practice.png, progress.png beside this script) from the real application:
// the built interface served by the native pimlow-server, in Debian's Chromium at the window's size.
// The metainfo file refers to them at https://drovik.net/pimlow/screenshots/; publish them there after a run.
//
// node packaging/screenshots/make-screenshots.mjs     (after scripts/build.sh)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
// Chromium is started as the interface's tests start it (playwright-core is one of its development packages).
const { launchChromium } = await import(pathToFileURL(join(root, 'web/scripts/chromium.mjs')).href);

const viewport = { width: 1200, height: 860 };

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

function accepts(port) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => socket.end(() => done(true)));
    socket.once('error', () => done(false));
  });
}

async function startServer(dataDir) {
  const port = await freePort();
  const server = spawn(join(root, 'build/server/pimlow-server'), [], {
    env: { ...process.env, HOST: '127.0.0.1', PORT: String(port), DATA_DIR: dataDir, DIST_DIR: join(root, 'web/dist') },
    stdio: 'ignore',
  });
  const deadline = Date.now() + 10_000;
  while (!(await accepts(port))) {
    if (Date.now() > deadline || server.exitCode !== null) throw new Error('pimlow-server did not start');
    await new Promise((done) => setTimeout(done, 50));
  }
  return { server, url: `http://127.0.0.1:${port}/` };
}

// A page of the application in English and the light theme, as a new user first sees it.
async function openApp(browser, url) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, colorScheme: 'light', locale: 'en-US' });
  await context.addInitScript(() => {
    localStorage.setItem('ear-training-ui-lang', 'en');
    localStorage.setItem('ear-training-theme', 'light');
  });
  const page = await context.newPage();
  await page.goto(url, { waitUntil: 'networkidle' });
  return page;
}

// Clicks a control when the interface has it; a screen that is not built yet leaves the page as it is.
async function clickIfPresent(page, name) {
  const control = page
    .getByRole('button', { name, exact: true })
    .or(page.getByRole('tab', { name, exact: true }))
    .or(page.getByRole('link', { name, exact: true }));
  try {
    await control.first().waitFor({ state: 'visible', timeout: 3_000 });
  } catch {
    console.warn(`screenshots: no control "${name}" in the interface yet; the picture shows the page as it is`);
    return false;
  }
  await control.first().click();
  return true;
}

// A history worth showing: a signed-in user with some hundred answers across the first lessons.
async function seedHistory(page, url) {
  const account = { username: 'maria', password: 'screenshots-only-password' };
  const registered = await page.request.post(new URL('/api/auth/register', url).href, { data: account });
  if (!registered.ok()) throw new Error(`cannot register the screenshot account: ${registered.status()}`);
  const notes = ['Do', 'Re', 'Mi', 'Fa', 'Sol', 'La', 'Si', 'HighDo'];
  const modes = ['major', 'minor', 'dominant7'];
  for (let i = 0; i < 120; i++) {
    const level = 1 + (i % 3);
    const result = {
      level,
      lesson: 1 + (Math.floor(i / 3) % 4),
      note: notes[(i * 5) % notes.length],
      correct: i % 7 !== 0,
      timedOut: i % 23 === 0,
      attempts: i % 7 === 0 ? 2 : 1,
      responseTimeMs: 900 + ((i * 137) % 1600),
      octaves: '1',
      key: 'C',
      mode: modes[level - 1],
    };
    const posted = await page.request.post(new URL('/api/results', url).href, { data: result });
    if (!posted.ok()) throw new Error(`cannot store a screenshot result: ${posted.status()}`);
  }
}

const dataDir = mkdtempSync(join(tmpdir(), 'pimlow-screenshots-'));
const { server, url } = await startServer(dataDir);
const browser = await launchChromium();
try {
  const practice = await openApp(browser, url);
  if (await clickIfPresent(practice, 'Start')) await practice.waitForTimeout(2_500);
  await practice.screenshot({ path: join(here, 'practice.png') });

  const progress = await openApp(browser, url);
  await seedHistory(progress, url);
  await progress.reload({ waitUntil: 'networkidle' });
  if (await clickIfPresent(progress, 'Your Progress')) await progress.waitForLoadState('networkidle');
  await progress.screenshot({ path: join(here, 'progress.png') });
  console.log(`screenshots: wrote ${join(here, 'practice.png')} and ${join(here, 'progress.png')}`);
} finally {
  await browser.close();
  server.kill('SIGKILL');
  rmSync(dataDir, { recursive: true, force: true });
}
