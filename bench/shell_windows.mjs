// Memory of the desktop shell while its page opens windows: build/shell/pimlow is started on the current
// display (or a private Xvfb without one), and its page calls window.open("about:blank") 300 times, then
// opens and closes 300 more, through Chromium's remote debugging port. Prints the resident memory of
// pimlow alone and with its server and web processes, once shown and after each batch, and how many
// pages the web engine holds. EARLIER_SHELL=/path/to/pimlow (with its pimlow-server and dist beside it)
// measures an earlier build too, each run of it right after the same run of the current one.
// Usage (Node's WebSocket is still behind a flag in Node 20):
//   node --experimental-websocket bench/shell_windows.mjs [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const runs = Number(process.argv[2] ?? 3);
const windows = 300;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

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

const rssKiB = (pid) => {
  try {
    return Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return 0;
  }
};
const children = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
  } catch {
    return [];
  }
};
const treeKiB = (pid) => rssKiB(pid) + children(pid).reduce((sum, child) => sum + treeKiB(child), 0);
const mib = (kib) => (kib / 1024).toFixed(1);

async function startXvfb() {
  if (process.env.DISPLAY || process.env.WAYLAND_DISPLAY) return null;
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1200x24'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const display = await new Promise((done) => xvfb.stdout.once('data', (data) => done(String(data).trim())));
  process.env.DISPLAY = `:${display}`;
  return xvfb;
}

// One call of the remote debugging protocol in the page at `address`; its result.
async function call(debugPort, address, method, params = {}) {
  const targets = await (await fetch(`http://127.0.0.1:${debugPort}/json/list`)).json();
  const target = targets.find((t) => t.type === 'page' && t.url.startsWith(address));
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((done, fail) => {
    socket.onopen = done;
    socket.onerror = fail;
  });
  const answer = new Promise((done) => {
    socket.onmessage = (message) => done(JSON.parse(message.data));
  });
  socket.send(JSON.stringify({ id: 1, method, params }));
  const { result } = await answer;
  socket.close();
  return result;
}

async function pageCount(debugPort) {
  const targets = await (await fetch(`http://127.0.0.1:${debugPort}/json/list`)).json();
  return targets.filter((t) => t.type === 'page').length;
}

async function measure(program) {
  const home = mkdtempSync(join(tmpdir(), 'pimlow-shell-windows-'));
  const debugPort = await freePort();
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
  };
  // Chromium refuses its sandbox as root; a user's run keeps it.
  if (process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  const shell = spawn(program, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  try {
    let output = '';
    shell.stderr.resume();
    const address = await new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`${program} showed no window:\n${output}`)), 60_000);
      shell.stdout.on('data', (data) => {
        output += data;
        const shown = /window shows (http:\/\/127\.0\.0\.1:\d+\/) \(loaded\)/.exec(output);
        if (shown) {
          clearTimeout(timer);
          done(shown[1]);
        }
      });
    });
    await sleep(2000); // the first paint and the core's WebAssembly settle
    const take = async () => [rssKiB(shell.pid), treeKiB(shell.pid), await pageCount(debugPort)];
    const figures = [await take()];
    for (const closing of [false, true]) {
      for (let done = 0; done < windows; done += 50) {
        const expression = `for (let i = 0; i < 50; i++) { const w = window.open('about:blank'); if (${closing} && w) w.close(); }`;
        await call(debugPort, address, 'Runtime.evaluate', { expression });
      }
      await sleep(2000);
      figures.push(await take());
    }
    // What the page's scripts left is garbage once collected; a window still held is not.
    await call(debugPort, address, 'HeapProfiler.collectGarbage');
    await sleep(3000);
    figures.push(await take());
    return figures;
  } finally {
    shell.kill('SIGTERM');
    await new Promise((done) => (shell.exitCode !== null ? done() : shell.once('exit', done)));
    rmSync(home, { recursive: true, force: true });
  }
}

const xvfb = await startXvfb();
try {
  const shells = [['current', join(root, 'build/shell/pimlow')]];
  if (process.env.EARLIER_SHELL) shells.push(['earlier', process.env.EARLIER_SHELL]);
  console.log('shell    run  pimlow_MiB                       with_children_MiB                pages');
  for (let run = 1; run <= runs; run += 1) {
    for (const [name, program] of shells) {
      const figures = await measure(program);
      const column = (index, width) =>
        figures
          .map((f) => mib(f[index]).padStart(6))
          .join(' ')
          .padEnd(width);
      console.log(
        `${name.padEnd(8)} ${String(run).padEnd(4)} ${column(0, 32)} ${column(1, 32)} ${figures.map((f) => f[2]).join(' ')}`,
      );
    }
  }
  console.log(
    `each figure: resident memory once the window shows; after ${windows} window.open("about:blank"); after ` +
      `${windows} more opened and closed; after the page's garbage is collected. with_children: with its server ` +
      `and web processes; pages: those the web engine holds`,
  );
} finally {
  if (xvfb) xvfb.kill();
}
