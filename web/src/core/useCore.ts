import { useEffect, useState } from 'preact/hooks';
import { loadCore, type PimlowCore } from './index';

export interface CoreState {
  // Null until the module has loaded, and for good if it cannot load.
  core: PimlowCore | null;
  // The module could not load: a screen that needs it says so instead of waiting.
  failed: boolean;
}

export function useCoreState(): CoreState {
  const [state, setState] = useState<CoreState>({ core: null, failed: false });
  useEffect(() => {
    let live = true;
    loadCore().then(
      (loaded) => live && setState({ core: loaded, failed: false }),
      () => live && setState({ core: null, failed: true }),
    );
    return () => {
      live = false;
    };
  }, []);
  return state;
}

// The core once it has loaded; null until then.
export function useCore(): PimlowCore | null {
  return useCoreState().core;
}
