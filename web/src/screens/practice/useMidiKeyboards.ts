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

// "ask": the browser would prompt, so the user asks first; "refused": the browser refused (now, or
// remembered from before); "unsupported": the browser has no Web MIDI; "noSequencer": the desktop
// window's system has no MIDI sequencer.
export type MidiAccessState = 'off' | 'ask' | 'refused' | 'unsupported' | 'noSequencer' | 'listening';

// Why no keyboard can answer, once the user asked for one; none while one can, or nobody asked.
export type MidiProblem = 'noKeyboard' | 'refused' | 'unsupported' | 'noSequencer' | null;

export interface MidiKeyboards {
  access: MidiAccessState;
  inputs: string[];
  problem: MidiProblem;
  // "Use a MIDI keyboard": asks the browser for access when it would prompt, and from then on says
  // why no keyboard answers, if none does.
  connect(): void;
}

export function midiProblem(access: MidiAccessState, inputs: readonly string[], asked: boolean): MidiProblem {
  if (!asked || inputs.length > 0) return null;
  switch (access) {
    case 'listening':
      return 'noKeyboard';
    case 'refused':
    case 'unsupported':
    case 'noSequencer':
      return access;
    default:
      return null;
  }
}

// Every MIDI input while the screen is shown; each message goes to the engine as its bytes, through
// the `dispatch` of the latest render: the connection stays open when it changes. The desktop window
// listens through the shell at once; a browser at once only where it would not have to ask.
export function useMidiKeyboards(dispatch: (event: SessionEvent) => void): MidiKeyboards {
  const [access, setAccess] = useState<MidiAccessState>('off');
  const [inputs, setInputs] = useState<string[]>([]);
  const [asked, setAsked] = useState(false);
  const connection = useRef<MidiConnection | null>(null);
  const alive = useRef(true);
  const latestDispatch = useRef(dispatch);
  useEffect(() => {
    latestDispatch.current = dispatch;
  }, [dispatch]);
  const handlers = useMemo<MidiHandlers>(
    () => ({
      onMessage: (data) => latestDispatch.current({ type: 'midiMessage', data }),
      onInputs: setInputs,
      onSequencer: (present) => setAccess(present ? 'listening' : 'noSequencer'),
    }),
    [],
  );

  const listen = useCallback(() => {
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
    } else {
      void webMidiPermission().then((permission) => {
        if (!alive.current) return;
        if (permission === 'granted') listen();
        else if (permission === 'prompt') setAccess('ask');
        else setAccess(permission === 'denied' ? 'refused' : 'unsupported');
      });
    }
    return () => {
      alive.current = false;
      connection.current?.close();
      connection.current = null;
    };
  }, [handlers, listen]);

  const connect = useCallback(() => {
    setAsked(true);
    if (access === 'ask') listen();
  }, [access, listen]);

  return { access, inputs, problem: midiProblem(access, inputs, asked), connect };
}
