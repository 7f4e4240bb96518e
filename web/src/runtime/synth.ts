// Plays the core's tone plans through Web Audio. Every frequency, gain and time comes from the
// plan; this file only makes the nodes the plan names.
import type { PimlowCore, SoundEffect, TonePlan } from '../core';

let shared: AudioContext | undefined;

// One context for the whole interface, made on the first sound and kept until the window goes.
export function sharedAudioContext(): AudioContext {
  shared ??= new AudioContext();
  return shared;
}

// `at` is added to every time of the plan.
export function scheduleTone(
  context: BaseAudioContext,
  plan: TonePlan,
  destination: AudioNode = context.destination,
  at = 0,
): void {
  let vibrato: AudioNode | undefined;
  if (plan.vibrato && plan.partials.length > 0) {
    const v = plan.vibrato;
    const oscillator = context.createOscillator();
    oscillator.type = v.type;
    oscillator.frequency.value = v.frequency;
    const depth = context.createGain();
    depth.gain.value = v.depth;
    oscillator.connect(depth);
    oscillator.start(at + v.start);
    oscillator.stop(at + v.stop);
    vibrato = depth;
  }
  for (const partial of plan.partials) {
    const oscillator = context.createOscillator();
    oscillator.type = partial.type;
    oscillator.frequency.value = partial.frequency;
    vibrato?.connect(oscillator.frequency);
    const gain = context.createGain();
    for (const step of partial.gain) {
      if (step.kind === 'setTargetAtTime')
        gain.gain.setTargetAtTime(step.value, at + step.time, step.timeConstant ?? 0);
      else gain.gain[step.kind](step.value, at + step.time);
    }
    oscillator.connect(gain);
    gain.connect(destination);
    oscillator.start(at + partial.start);
    oscillator.stop(at + partial.stop);
  }
}

// `t0` is the audio clock's time at which the sound was handed over; a note or a melody with a
// delay starts that much later (a melody's later notes at the steps its plans give).
export function planSound(core: PimlowCore, sound: SoundEffect, t0: number): TonePlan[] {
  switch (sound.type) {
    case 'playNote':
      return [
        core.planNote(
          sound.degree,
          sound.key,
          sound.mode,
          sound.octaveOffset,
          sound.instrument,
          sound.octaveReference,
          t0 + sound.delayMs / 1000,
        ),
      ];
    case 'playChord':
      return core.planChord(sound.key, sound.mode, sound.instrument, sound.volume, sound.octaveReference, t0);
    case 'playTonic':
      return [core.planTonic(sound.key, sound.instrument, sound.volume, sound.octaveReference, t0)];
    case 'playCadence':
      return core.planCadence(sound.key, sound.mode, sound.instrument, sound.volume, sound.octaveReference, t0);
    case 'playMelody':
      return core.planMelody(
        sound.notes,
        sound.key,
        sound.mode,
        sound.instrument,
        sound.octaveReference,
        t0 + sound.delayMs / 1000,
      );
  }
}

// How far ahead of the audio clock a batch of sounds is scheduled. The clock the page reads lags the
// audio thread by up to one output buffer, and making the nodes takes time too: a sound scheduled
// at the time just read would start late, and its distance to the next one would shrink.
export const LOOKAHEAD_SECONDS = 0.05;

export class Synthesiser {
  // Batches handed over while the context is still starting wait here, in order.
  private starting: Promise<void> | null = null;

  constructor(
    private readonly core: PimlowCore,
    private readonly context: () => BaseAudioContext = sharedAudioContext,
  ) {}

  // Schedules the sounds on the audio clock, each at its offset from one reading of the clock, and
  // returns; nothing is kept. A context that is not running yet (the first sound of the page) is
  // started first, and its clock is read once it runs.
  play(sounds: readonly SoundEffect[]): void {
    const context = this.context();
    if (context.state !== 'suspended' && !this.starting) {
      this.schedule(context, sounds);
      return;
    }
    // An offline context is rendered later, from its start: nothing to wait for.
    if (isOffline(context)) {
      this.schedule(context, sounds);
      return;
    }
    const resume = (context as AudioContext).resume?.bind(context);
    this.starting ??= Promise.resolve(resume?.()).then(
      () => {
        this.starting = null;
      },
      () => {
        this.starting = null;
      },
    );
    void this.starting.then(() => this.schedule(context, sounds));
  }

  // The tones are planned before the clock is read: planning a cadence's hundred partials, the first
  // time above all, can take longer than the look-ahead on a slow machine.
  private schedule(context: BaseAudioContext, sounds: readonly SoundEffect[]): void {
    const plans = sounds.flatMap((sound) => planSound(this.core, sound, 0));
    const t0 = context.currentTime + (isOffline(context) ? 0 : LOOKAHEAD_SECONDS);
    for (const plan of plans) scheduleTone(context, plan, context.destination, t0);
  }
}

function isOffline(context: BaseAudioContext): boolean {
  return typeof OfflineAudioContext !== 'undefined' && context instanceof OfflineAudioContext;
}
