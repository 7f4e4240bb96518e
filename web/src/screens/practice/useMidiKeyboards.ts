import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { SessionEvent } from '../../core';
import {
  inDesktopShell,
  openShellMidi,
  openWebMidi,
  webMidiPermission,
  type MidiConnection,
  type MidiHandlers,
} from '../../runtime/midi';

// "ask": the browser would prompt, so the user asks first; "refused": the user asked and was refused.
export type MidiAccessState = 'off' | 'ask' | 'refused' | 'listening';

export interface MidiKeyboards {
  access: MidiAccessState;
  inputs: string[];
  connect(): void;
}

// Every MIDI input while the screen is shown; each message goes to the engine as its bytes, through
// the `dispatch` of the latest render: the connection stays open when it changes. The desktop window
// listens through the shell at once; a browser at once only where it would not have to ask.
export function useMidiKeyboards(dispatch: (event: SessionEvent) => void): MidiKeyboards {
  const [access, setAccess] = useState<MidiAccessState>('off');
  const [inputs, setInputs] = useState<string[]>([]);
  const connection = useRef<MidiConnection | null>(null);
  const alive = useRef(true);
  const latestDispatch = useRef(dispatch);
  useEffect(() => {
    latestDispatch.current = dispatch;
  }, [dispatch]);
  const handlers = useMemo<MidiHandlers>(
    () => ({ onMessage: (data) => latestDispatch.current({ type: 'midiMessage', data }), onInputs: setInputs }),
    [],
  );

  const connect = useCallback(() => {
    if (connection.current) return;
    openWebMidi(handlers).then(
      (opened) => {
        if (!alive.current) return opened.close();
        connection.current = opened;
        setAccess('listening');
      },
      () => {
        if (alive.current) setAccess('refused');
      },
    );
  }, [handlers]);

  useEffect(() => {
    alive.current = true;
    if (inDesktopShell()) {
      connection.current = openShellMidi(handlers);
      setAccess('listening');
    } else {
      void webMidiPermission().then((permission) => {
        if (!alive.current) return;
        if (permission === 'granted') connect();
        else if (permission === 'prompt') setAccess('ask');
      });
    }
    return () => {
      alive.current = false;
      connection.current?.close();
      connection.current = null;
    };
  }, [connect, handlers]);

  return { access, inputs, connect };
}
