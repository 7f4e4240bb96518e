import createPimlowCore from '../src/core/pimlow-core.mjs';
import type { PimlowCore } from '../src/core';

let core: Promise<PimlowCore> | undefined;

// The module as plain Node loads it, without Vite's help.
export function coreUnderNode(): Promise<PimlowCore> {
  core ??= createPimlowCore();
  return core;
}
