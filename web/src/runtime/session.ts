// Carries out what the session engine asks for — sounds, timers, requests, storage — and feeds
// the outcomes back as events. It decides nothing itself.
import type {
  PimlowCore,
  SessionEffect,
  SessionEvent,
  SessionInputs,
  SessionTotals,
  SessionView,
  SoundEffect,
} from '../core';
import type { ResultsApi } from '../api/results';
import { readStorage, writeStorage, type TextStorage } from './storage';
import { Timers } from './timers';

export const PARAMETERS_KEY = 'ear-training-parameters';
export const POSITION_KEY = 'ear-training-level-lesson';

export interface SessionHost {
  onView(view: SessionView): void;
  onComplete(totals: SessionTotals): void;
  onClearPracticeNotePool(): void;
}

export interface SessionDeps {
  core: PimlowCore;
  sound: { play(sound: SoundEffect): void };
  api: ResultsApi;
  storage?: TextStorage;
  random?: () => number;
  now?: () => number;
}

export interface SessionRuntime {
  dispatch(event: SessionEvent): void;
  view(): SessionView;
  // The screen is gone: the countdown stops, sounds already on their way still play.
  close(): void;
}

// Sends `created` at once, so a signed-in user's mastered lessons are fetched from the start.
export function startSession(deps: SessionDeps, inputs: SessionInputs, host: SessionHost): SessionRuntime {
  const engine = new deps.core.SessionEngine(
    inputs,
    readStorage(PARAMETERS_KEY, deps.storage),
    readStorage(POSITION_KEY, deps.storage),
    deps.random ?? Math.random,
    deps.now ?? Date.now,
  );
  const timers = new Timers();
  let closed = false;
  let freed = false;

  const freeWhenIdle = () => {
    if (closed && !freed && timers.size === 0) {
      freed = true;
      engine.delete();
    }
  };

  const carryOut = (effect: SessionEffect) => {
    switch (effect.type) {
      case 'playNote':
      case 'playChord':
      case 'playTonic':
        deps.sound.play(effect);
        break;
      case 'startTimer':
        timers.start(effect.id, effect.delayMs, (id) => dispatch({ type: 'timerFired', id }));
        break;
      case 'cancelTimer':
        timers.cancel(effect.id);
        break;
      case 'postResult':
        // Not awaited and never retried; a failure changes nothing on the screen.
        deps.api.postResult(effect.result).catch(() => undefined);
        break;
      case 'fetchResults':
        deps.api.getResults().then(
          (summary) => {
            if (!closed) dispatch({ type: 'resultsArrived', summary });
          },
          () => {
            if (!closed) dispatch({ type: 'resultsFailed' });
          },
        );
        break;
      case 'store':
        writeStorage(effect.key, effect.text, deps.storage);
        break;
      case 'clearPracticeNotePool':
        host.onClearPracticeNotePool();
        break;
      case 'complete':
        host.onComplete(effect.totals);
        break;
    }
  };

  function dispatch(event: SessionEvent): void {
    if (freed) return;
    for (const effect of engine.dispatch(event)) carryOut(effect);
    if (!closed) host.onView(engine.view());
    freeWhenIdle();
  }

  dispatch({ type: 'created' });
  return {
    dispatch(event) {
      if (!closed) dispatch(event);
    },
    view: () => engine.view(),
    close() {
      if (closed) return;
      dispatch({ type: 'closed' });
      closed = true;
      freeWhenIdle();
    },
  };
}
