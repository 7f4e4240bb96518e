import type { PimlowCore } from './pimlow-core.mjs';

export type * from './pimlow-core.mjs';

// Vite emits the binary as a hashed asset of its own (precompressed, cached by the offline worker);
// the server sends it as application/wasm.
const binaryUrl = new URL('./pimlow-core.wasm', import.meta.url);

let core: Promise<PimlowCore> | undefined;

// One instance for the whole interface, started on first call: the binary's download begins at once,
// beside that of the module's script, and it is compiled as it arrives, off the main thread.
export function loadCore(): Promise<PimlowCore> {
  core ??= instantiateCore(() => fetch(binaryUrl));
  return core;
}

export function instantiateCore(fetchBinary: () => Promise<Response>): Promise<PimlowCore> {
  const response = fetchBinary();
  // Observed when the module asks for the binary; a failure is reported there.
  response.catch(() => undefined);
  return import('./pimlow-core.mjs').then(
    (module) =>
      new Promise<PimlowCore>((resolve, reject) => {
        module
          .default({
            instantiateWasm(imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance) => void) {
              // The factory's own promise would wait for ever on a binary that cannot be had.
              instantiate(response, fetchBinary, imports).then(({ instance }) => receive(instance), reject);
              return {};
            },
          })
          .then(resolve, reject);
      }),
  );
}

async function instantiate(
  response: Promise<Response>,
  fetchBinary: () => Promise<Response>,
  imports: WebAssembly.Imports,
): Promise<WebAssembly.WebAssemblyInstantiatedSource> {
  try {
    return await WebAssembly.instantiateStreaming(response, imports);
  } catch {
    // Streaming takes only application/wasm: from a server or cache that says otherwise, compile
    // the bytes of a second request instead (the first body may be spent).
    const again = await fetchBinary();
    if (!again.ok) throw new Error(`the core's binary could not be loaded (HTTP ${again.status})`);
    return WebAssembly.instantiate(await again.arrayBuffer(), imports);
  }
}
