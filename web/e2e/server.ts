import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));

export interface RunningServer {
  url: string;
  port: number;
  /** The server's DATA_DIR, removed by stop(). */
  dataDir: string;
  /** Ends the process and keeps its data, for a later startServer({ port, dataDir }). */
  kill(): Promise<void>;
  stop(): Promise<void>;
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

function accepts(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => socket.end(() => resolve(true)));
    socket.once('error', () => resolve(false));
  });
}

// The real pimlow-server from the native build, serving the built interface, with data of its own
// unless it is given the port and data of one that was killed.
export async function startServer(again: { port?: number; dataDir?: string } = {}): Promise<RunningServer> {
  const port = again.port ?? (await freePort());
  const dataDir = again.dataDir ?? mkdtempSync(join(tmpdir(), 'pimlow-e2e-'));
  const child: ChildProcess = spawn(join(root, 'build/server/pimlow-server'), [], {
    env: { ...process.env, HOST: '127.0.0.1', PORT: String(port), DATA_DIR: dataDir, DIST_DIR: join(root, 'web/dist') },
    stdio: 'inherit',
  });
  const deadline = Date.now() + 10_000;
  while (!(await accepts(port))) {
    if (Date.now() > deadline || child.exitCode !== null) throw new Error('pimlow-server did not start');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  // A process ended by a signal keeps exitCode null: ending it twice must not wait for a second exit.
  const kill = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGKILL');
      await ended;
    }
  };
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    dataDir,
    kill,
    stop: async () => {
      await kill();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
