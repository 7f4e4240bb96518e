// MIDI keyboards, from either of two sources behind one interface: the browser's Web MIDI, or, in the
// desktop window (whose web engine refuses Web MIDI), the shell's bridge to the ALSA sequencer. Both
// hand over every message as its bytes and the names of the inputs connected now; which message
// answers is the session engine's to decide.
import { followShellState, shellMessage, shellState } from './shellBridge';

export interface MidiHandlers {
  onMessage(data: number[]): void;
  onInputs(names: string[]): void;
  // The desktop window only: whether the system has a MIDI sequencer to hear keyboards through.
  onSequencer?(present: boolean): void;
}

export interface MidiConnection {
  close(): void;
}

export function inDesktopShell(): boolean {
  return typeof navigator !== 'undefined' && navigator.userAgent.includes('QtWebEngine');
}

// The shell tells the names of the connected inputs as a JSON array, and posts each message's bytes.
function shellInputs(): string[] {
  try {
    const names: unknown = JSON.parse(shellState('midiInputs') ?? '[]');
    return Array.isArray(names) ? names.filter((n): n is string => typeof n === 'string') : [];
  } catch {
    return [];
  }
}

export function openShellMidi(handlers: MidiHandlers): MidiConnection {
  const follow = () => {
    handlers.onInputs(shellInputs());
    // The shell tells it as JSON: false only when the system has no sequencer.
    handlers.onSequencer?.(shellState('midiSequencer') !== 'false');
  };
  const receive = (event: MessageEvent) => {
    const data = shellMessage('midiMessage', event);
    if (!Array.isArray(data)) return;
    handlers.onMessage(data.filter((b): b is number => Number.isInteger(b)));
  };
  const stopFollowingInputs = followShellState('midiInputs', follow);
  const stopFollowingSequencer = followShellState('midiSequencer', follow);
  window.addEventListener('message', receive);
  follow();
  return {
    close() {
      stopFollowingInputs();
      stopFollowingSequencer();
      window.removeEventListener('message', receive);
    },
  };
}

export type WebMidiPermission = 'granted' | 'prompt' | 'denied' | 'unavailable';

// Whether asking would show the browser's prompt: without it the page may listen at once.
export async function webMidiPermission(): Promise<WebMidiPermission> {
  if (typeof navigator.requestMIDIAccess !== 'function') return 'unavailable';
  try {
    const status = await navigator.permissions.query({ name: 'midi' as PermissionName });
    return status.state;
  } catch {
    return 'prompt';
  }
}

export class MidiRefused extends Error {}

// Listens to every input, also those plugged in later; fails with MidiRefused when the browser
// refuses the access.
export async function openWebMidi(handlers: MidiHandlers): Promise<MidiConnection> {
  let access: MIDIAccess;
  try {
    access = await navigator.requestMIDIAccess({ sysex: false });
  } catch {
    throw new MidiRefused('MIDI access refused');
  }
  const receive = (event: Event) => {
    const data = (event as MIDIMessageEvent).data;
    if (data) handlers.onMessage(Array.from(data));
  };
  const follow = () => {
    const names: string[] = [];
    access.inputs.forEach((input) => {
      input.onmidimessage = receive;
      if (input.state === 'connected') names.push(input.name || input.manufacturer || input.id);
    });
    handlers.onInputs(names);
  };
  access.onstatechange = follow;
  follow();
  return {
    close() {
      access.onstatechange = null;
      access.inputs.forEach((input) => {
        input.onmidimessage = null;
      });
    },
  };
}
