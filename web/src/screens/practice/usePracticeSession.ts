import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type {
  CurriculumPosition,
  PimlowCore,
  SessionEvent,
  SessionInputs,
  SessionTotals,
  SessionView,
} from '../../core';
import { startSession, type SessionDeps, type SessionRuntime } from '../../runtime/session';
import { Synthesiser } from '../../runtime/synth';

// What a test may put in place of the window's own: sound (no sound card here), storage, random
// source and clock; the server comes from the API context.
export type SessionOverrides = Partial<Omit<SessionDeps, 'core' | 'api'>>;

export interface SessionCallbacks {
  onComplete(totals: SessionTotals): void;
  onClearPracticeNotePool(): void;
  // A lesson to open as the session starts (a lesson link of the progress page), through the
  // engine's own operation, which stores the position.
  lessonToOpen?: CurriculumPosition | null;
  onLessonOpened?(): void;
}

// One engine for the life of the component: inputs are read once, as the screen is created afresh
// whenever they change.
export function usePracticeSession(
  core: PimlowCore | null,
  inputs: SessionInputs,
  callbacks: SessionCallbacks,
  api: SessionDeps['api'],
  overrides: SessionOverrides = {},
): { view: SessionView | null; dispatch(event: SessionEvent): void } {
  const [view, setView] = useState<SessionView | null>(null);
  const runtime = useRef<SessionRuntime | null>(null);
  const latest = useRef({ inputs, callbacks, api, overrides });
  latest.current = { inputs, callbacks, api, overrides };

  useEffect(() => {
    if (!core) return;
    const { inputs: firstInputs, overrides: deps } = latest.current;
    const session = startSession(
      { ...deps, core, sound: deps.sound ?? new Synthesiser(core), api: latest.current.api },
      firstInputs,
      {
        onView: setView,
        onComplete: (totals) => latest.current.callbacks.onComplete(totals),
        onClearPracticeNotePool: () => latest.current.callbacks.onClearPracticeNotePool(),
      },
    );
    runtime.current = session;
    const { lessonToOpen } = latest.current.callbacks;
    if (lessonToOpen) {
      session.dispatch({ type: 'onSelectLesson', level: lessonToOpen.level, lesson: lessonToOpen.lesson });
      latest.current.callbacks.onLessonOpened?.();
    }
    setView(session.view());
    return () => {
      runtime.current = null;
      session.close();
    };
  }, [core]);

  const dispatch = useCallback((event: SessionEvent) => runtime.current?.dispatch(event), []);
  return { view, dispatch };
}
