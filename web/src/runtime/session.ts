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

export interface SessionHost {
  onView(view: SessionView): void;
  onComplete(totals: SessionTotals): void;
  onClearPracticeNotePool(): void;
}

export interface SessionDeps {
  core: PimlowCore;
  // Gets the sounds of one engine step together, so that their offsets share one starting time.
  sound: { play(sounds: readonly SoundEffect[]): void };
  api: ResultsApi;
  storage?: TextStorage;
  random?: () => number;
  now?: () => number;
}

export interface SessionRuntime {
  dispatch(event: SessionEvent): void;
  view(): SessionView;
  // The screen is gone: every timer stops and nothing more is posted or shown; sounds already
  // scheduled still play.
  close(): void;
}

// Sends `created` at once, so a signed-in user's mastered lessons are fetched from the start.
export function startSession(deps: SessionDeps, inputs: SessionInputs, host: SessionHost): SessionRuntime {
  const engine = new deps.core.SessionEngine(
    inputs,
    readStorage(deps.core.parametersStorageKey, deps.storage),
    readStorage(deps.core.positionStorageKey, deps.storage),
    deps.random ?? Math.random,
    deps.now ?? Date.now,
  );
  const timers = new Timers();
  let closed = false;
  let freed = false;

  let lastView: SessionView;
  const freeWhenIdle = () => {
    if (closed && !freed && timers.size === 0) {
      lastView = engine.view();
      freed = true;
      engine.delete();
    }
  };

  const carryOut = (effect: SessionEffect, sounds: SoundEffect[]) => {
    switch (effect.type) {
      case 'playNote':
      case 'playChord':
      case 'playTonic':
      case 'playCadence':
      case 'playMelody':
        sounds.push(effect);
        break;
      case 'startTimer':
        timers.start(effect.id, effect.delayMs, (id) => dispatch({ type: 'timerFired', id }));
        break;
      case 'cancelTimer':
        timers.cancel(effect.id);
        break;
      case 'postResult':
        // Not awaited: the results client keeps what the server did not acknowledge and sends it
        // again; the screen shows nothing either way.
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
      case 'fetchDegreeStats':
        // A failure leaves the weights to this run's own answers.
        deps.api.getDegreeStats(effect.days).then(
          (stats) => {
            if (!closed) dispatch({ type: 'degreeStatsArrived', stats });
          },
          () => undefined,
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
    const sounds: SoundEffect[] = [];
    for (const effect of engine.dispatch(event)) carryOut(effect, sounds);
    if (sounds.length > 0) deps.sound.play(sounds);
    if (!closed) host.onView(engine.view());
    freeWhenIdle();
  }

  dispatch({ type: 'created' });
  return {
    dispatch(event) {
      if (!closed) dispatch(event);
    },
    // A closed session's engine is freed; its last view stays readable.
    view: () => (freed ? lastView : engine.view()),
    close() {
      if (closed) return;
      closed = true;
      dispatch({ type: 'closed' });
    },
  };
}
