import { useEffect, useState } from 'preact/hooks';
import { loadCore, type PimlowCore } from './index';

// The core once it has loaded; null until then (and for good if it cannot load: the screens that
// need it then stay empty rather than half drawn).
export function useCore(): PimlowCore | null {
  const [core, setCore] = useState<PimlowCore | null>(null);
  useEffect(() => {
    let live = true;
    loadCore().then(
      (loaded) => live && setCore(loaded),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return core;
}
