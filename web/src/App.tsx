import { useEffect, useState } from 'preact/hooks';
import { loadCore, type PimlowCore } from './core';

type CoreState = { status: 'loading' } | { status: 'ready'; core: PimlowCore } | { status: 'failed'; message: string };

// A placeholder until the practice screen arrives: it proves that the core loads in the page.
export function App() {
  const [state, setState] = useState<CoreState>({ status: 'loading' });

  useEffect(() => {
    loadCore().then(
      (core) => setState({ status: 'ready', core }),
      (error: unknown) => setState({ status: 'failed', message: String(error) }),
    );
  }, []);

  return (
    <main>
      <h1>Pimlow</h1>
      {state.status === 'loading' && <p>Loading…</p>}
      {state.status === 'failed' && <p role="alert">The core could not be loaded: {state.message}</p>}
      {state.status === 'ready' && (
        <p data-testid="core-ready">
          Core ready: A4 sounds at {state.core.midiToFrequency(state.core.tonicMidi('A', 'C4'))} Hz.
        </p>
      )}
    </main>
  );
}
