// The microphone as a source of held notes: the audio thread gathers the samples into blocks
// (pitchBlocks.worklet.js), the page's thread pushes each block to the core's listener and hands
// on what it reports. Whether a note answers is the session engine's to decide.
import type { HeldNoteListener, PimlowCore } from '../core';
// Its own file: the audio thread loads it by address, and a data: address would make it opaque.
import workletUrl from './pitchBlocks.worklet.js?url&no-inline';
import { sharedAudioContext } from './synth';

export type MicrophoneFailure = 'denied' | 'missing' | 'failed';

export class MicrophoneError extends Error {
  constructor(readonly reason: MicrophoneFailure) {
    super(`microphone ${reason}`);
  }
}

export interface MicrophoneHandlers {
  // A held note, or its report that it goes on held steadily (`stillHeld`); `latencyMs` is how
  // long the loudspeaker takes to reach the listener.
  onNote(midi: number, latencyMs: number, stillHeld: boolean): void;
  // The newest window: its level and the semitone heard in it, for a meter.
  onFrame(levelDb: number, midi: number | null): void;
}

export interface Microphone {
  stop(): void;
}

// Echo cancellation takes the application's own sound out of the input; noise suppression and
// automatic gain would bend the level and the harmonics that the detector reads.
export const MICROPHONE_CONSTRAINTS: MediaStreamConstraints = {
  audio: { echoCancellation: true, noiseSuppression: false, autoGainControl: false },
  video: false,
};

export interface MicrophoneDeps {
  mediaDevices?: Pick<MediaDevices, 'getUserMedia'>;
  context?: () => AudioContext;
}

// Asks for the microphone and starts listening; fails with a MicrophoneError that says why.
export async function openMicrophone(
  core: PimlowCore,
  handlers: MicrophoneHandlers,
  deps: MicrophoneDeps = {},
): Promise<Microphone> {
  const devices = deps.mediaDevices ?? navigator.mediaDevices;
  if (!devices?.getUserMedia) throw new MicrophoneError('missing');
  let stream: MediaStream;
  try {
    stream = await devices.getUserMedia(MICROPHONE_CONSTRAINTS);
  } catch (error) {
    throw new MicrophoneError(failureOf(error));
  }
  const context = (deps.context ?? sharedAudioContext)();
  let listener: HeldNoteListener | undefined;
  try {
    listener = new core.HeldNoteListener(context.sampleRate);
    await context.audioWorklet.addModule(workletUrl);
    const source = context.createMediaStreamSource(stream);
    const blocks = new AudioWorkletNode(context, 'pitch-blocks', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 1,
      channelCountMode: 'explicit',
      processorOptions: { hop: listener.hopSize() },
    });
    // The node must reach the output to be run; it writes nothing, and the gain is zero anyway.
    const silent = context.createGain();
    silent.gain.value = 0;
    source.connect(blocks).connect(silent).connect(context.destination);
    const track = stream.getAudioTracks()[0];
    const heard = listener;
    blocks.port.onmessage = (event: MessageEvent<Float32Array>) => {
      const note = heard.push(event.data);
      const frame = heard.frame();
      handlers.onFrame(frame.levelDb, frame.midi);
      if (note) handlers.onNote(note.midi, latencyMs(context, track), note.stillHeld);
    };
    void context.resume().catch(() => undefined);
    let stopped = false;
    return {
      stop() {
        if (stopped) return;
        stopped = true;
        blocks.port.onmessage = null;
        source.disconnect();
        blocks.disconnect();
        silent.disconnect();
        for (const t of stream.getTracks()) t.stop();
        heard.delete();
      },
    };
  } catch {
    for (const t of stream.getTracks()) t.stop();
    listener?.delete();
    throw new MicrophoneError('failed');
  }
}

function failureOf(error: unknown): MicrophoneFailure {
  const name = error instanceof Error || error instanceof DOMException ? error.name : '';
  if (name === 'NotAllowedError' || name === 'SecurityError') return 'denied';
  if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'missing';
  return 'failed';
}

// From the loudspeaker to the page: the output's latency, the input's, and the block being gathered.
function latencyMs(context: AudioContext, track: MediaStreamTrack | undefined): number {
  const input = (track?.getSettings() as { latency?: number } | undefined)?.latency ?? 0;
  const seconds = (context.baseLatency || 0) + (context.outputLatency || 0) + (input || 0);
  return Math.round(seconds * 1000);
}
