import { useEffect, useState } from 'preact/hooks';
import type { PimlowCore, SessionEvent } from '../../core';
import { MicrophoneError, openMicrophone, type Microphone, type MicrophoneFailure } from '../../runtime/microphone';
import { readStorage, writeStorage } from '../../runtime/storage';

// Whether the user sings the answers: "on" or "off", off when absent.
export const MICROPHONE_STORAGE_KEY = 'ear-training-microphone';

export interface HeardFrame {
  levelDb: number;
  midi: number | null;
}

export interface MicrophoneState {
  on: boolean;
  failure: MicrophoneFailure | null;
  frame: HeardFrame | null;
  toggle(): void;
}

// The microphone while the toggle is on: every held note goes to the engine, which decides
// whether it answers. A microphone that cannot be had turns the toggle off and says why.
export function useMicrophone(core: PimlowCore | null, dispatch: (event: SessionEvent) => void): MicrophoneState {
  const [on, setOn] = useState(() => readStorage(MICROPHONE_STORAGE_KEY) === 'on');
  const [failure, setFailure] = useState<MicrophoneFailure | null>(null);
  const [frame, setFrame] = useState<HeardFrame | null>(null);

  useEffect(() => {
    if (!on || !core) return;
    let microphone: Microphone | null = null;
    let cancelled = false;
    // The meter follows the screen's refresh, not each of the ~94 blocks a second.
    let latest: HeardFrame | null = null;
    let drawing = 0;
    openMicrophone(core, {
      onNote: (midi, latencyMs, stillHeld) => dispatch({ type: 'heardPitch', midi, latencyMs, stillHeld }),
      onFrame: (levelDb, midi) => {
        latest = { levelDb, midi };
        drawing ||= requestAnimationFrame(() => {
          drawing = 0;
          setFrame(latest);
        });
      },
    }).then(
      (opened) => {
        if (cancelled) opened.stop();
        else microphone = opened;
      },
      (error: unknown) => {
        if (cancelled) return;
        setFailure(error instanceof MicrophoneError ? error.reason : 'failed');
        setOn(false);
        writeStorage(MICROPHONE_STORAGE_KEY, 'off');
      },
    );
    return () => {
      cancelled = true;
      microphone?.stop();
      cancelAnimationFrame(drawing);
      setFrame(null);
    };
  }, [on, core, dispatch]);

  return {
    on,
    failure,
    frame,
    toggle() {
      const next = !on;
      setFailure(null);
      setOn(next);
      writeStorage(MICROPHONE_STORAGE_KEY, next ? 'on' : 'off');
    },
  };
}
