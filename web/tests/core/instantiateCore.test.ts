import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { instantiateCore } from '../../src/core';

const binary = readFileSync(fileURLToPath(new URL('../../src/core/pimlow-core.wasm', import.meta.url)));
const answer =
  (status: number, type: string, body: BodyInit = new Uint8Array(binary)) =>
  () =>
    Promise.resolve(new Response(body, { status, headers: { 'Content-Type': type } }));
const offline = () => Promise.reject(new TypeError('Failed to fetch'));

describe('the core loader', () => {
  it.each([
    ['streams a binary sent as application/wasm', [answer(200, 'application/wasm')], 1],
    // A server or cache that names another type: streaming refuses it, the bytes still serve.
    [
      'compiles the bytes of a binary sent as another type',
      [answer(200, 'application/octet-stream'), answer(200, 'application/octet-stream')],
      2,
    ],
    ['tries again after a failed download', [offline, answer(200, 'application/wasm')], 2],
  ])('%s', async (_, answers, requests) => {
    const queue = [...answers];
    let made = 0;
    const core = await instantiateCore(() => {
      made += 1;
      return queue.shift()!();
    });
    expect(core.degreeMidi('Mi', 'C', 'minor', 'C3')).toBe(51);
    expect(made).toBe(requests);
  });

  it.each([
    ['a missing binary', answer(404, 'application/json', '{"error":"not found"}'), /HTTP 404/],
    ['no network at all', offline, /Failed to fetch/],
    ['bytes that are not WebAssembly', answer(200, 'application/wasm', 'not wasm'), WebAssembly.CompileError],
  ])('fails, rather than waiting for ever, on %s', async (_, fetchBinary, message) => {
    await expect(instantiateCore(fetchBinary)).rejects.toThrow(message);
  });
});
