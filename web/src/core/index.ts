import type { PimlowCore } from './pimlow-core.mjs';

export type * from './pimlow-core.mjs';

let core: Promise<PimlowCore> | undefined;

// One instance for the whole interface, instantiated on first use. The module is loaded as its
// own chunk so that the page draws before the WebAssembly is compiled.
export function loadCore(): Promise<PimlowCore> {
  core ??= import('./pimlow-core.mjs').then((module) => module.default());
  return core;
}
