import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import createPimlowCore from '../src/core/pimlow-core.mjs';
import type { PimlowCore } from '../src/core';

let core: Promise<PimlowCore> | undefined;

// The module as plain Node loads it, without Vite's help: handed the binary's bytes, since its own
// fetch serves only a browser. (A path, not new URL(…, import.meta.url), which Vite rewrites for a
// browser under happy-dom.)
export function coreUnderNode(): Promise<PimlowCore> {
  core ??= createPimlowCore({
    wasmBinary: readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../src/core/pimlow-core.wasm')),
  });
  return core;
}
