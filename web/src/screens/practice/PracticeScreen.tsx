import { Keyboard, Music, Timer } from 'lucide-preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { PimlowCore, SessionEvent, SessionTotals, SessionView } from '../../core';
import { useCoreState } from '../../core/useCore';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';
import { useApi } from '../../api/context';
import type { PracticeInputs } from '../frame/frameState';
import { fillPlaceholders, masteryFigures, useFormat, useLanguage, type TextKey } from '../../i18n';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { LessonMenu } from '../../components/lesson-menu/LessonMenu';
import { StaffDisplay } from '../../components/staff/StaffDisplay';
import { parameterLine } from '../../components/parameterLine';
import { AnswerInputs } from './AnswerInputs';
import { MelodySlots } from './MelodySlots';
import { melodyAnnouncement, melodyLine, melodyStaffDescription } from './melodyText';
import { OpenAssignments } from './OpenAssignments';
import { ScoredSessionSummary } from './ScoredSessionSummary';
import { usePracticeSession, type SessionOverrides } from './usePracticeSession';
import '../../components/button/button.css';
import '../../components/card/card.css';
import './PracticeScreen.css';
import './OpenAssignments.css';

// The engine's inputs (see src/core/README.md) and the frame operations the screen calls.
export interface PracticeScreenProps extends PracticeInputs {
  onComplete(totals: SessionTotals): void;
  onClearPracticeNotePool(): void;
  // The screen has opened `lessonToOpen`; a later screen starts where storage says.
  onLessonOpened?(): void;
  // Tests only: what stands in for the sound card, the server or the window's storage.
  runtime?: SessionOverrides;
}

// The last seconds of the countdown are drawn in the destructive colour.
const URGENT_SECONDS = 3;

export function PracticeScreen(props: PracticeScreenProps) {
  const { core, failed } = useCoreState();
  const { results } = useApi();
  // Each result the server acknowledges may finish an assignment: the list is asked again.
  const [acknowledged, setAcknowledged] = useState(0);
  const sessionApi = useMemo(
    () => ({
      ...results,
      postResult: (result: Parameters<typeof results.postResult>[0]) =>
        results.postResult(result).then((answer) => {
          setAcknowledged((n) => n + 1);
          return answer;
        }),
    }),
    [results],
  );
  const { view, dispatch } = usePracticeSession(
    core,
    {
      loggedIn: props.loggedIn,
      initialLevel: props.initialLevel,
      iterationsPerLevel: props.iterationsPerLevel,
      responseTimeSeconds: props.responseTimeSeconds,
      noteNomenclature: props.noteNomenclature,
      practiceNotePool: props.practiceNotePool,
    },
    {
      onComplete: props.onComplete,
      onClearPracticeNotePool: props.onClearPracticeNotePool,
      lessonToOpen: props.lessonToOpen,
      onLessonOpened: props.onLessonOpened,
    },
    sessionApi,
    props.runtime,
  );

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // An open dialog owns the keyboard; a held key is one press, not a stream of answers.
      if (event.repeat || document.querySelector('[aria-modal="true"]')) return;
      dispatch({ type: 'keyPressed', key: event.key });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [dispatch]);

  if (failed) return <CoreUnavailable />;
  if (!core || !view) return <div class="practice-page" aria-busy="true" />;
  if (view.state === 'sessionComplete' && view.sessionSummary) {
    return <ScoredSessionSummary core={core} view={view} onSeeResults={() => dispatch({ type: 'finishPractice' })} />;
  }
  return (
    <div class="practice-page">
      <LessonMenu
        core={core}
        selectedLevel={view.level}
        selectedLesson={view.lesson}
        onSelectLesson={(level, lesson) => dispatch({ type: 'onSelectLesson', level, lesson })}
        noteNomenclature={view.noteNomenclature}
        trainingParameters={view.trainingParameters}
        labelKey={view.key ?? view.trainingParameters.key}
        onChangeTrainingParameters={(parameters) => dispatch({ type: 'onChangeTrainingParameters', parameters })}
        loggedIn={view.loggedIn}
        masteredLessons={view.masteredLessons}
      />
      <div class="practice-main">
        {view.loggedIn && (
          <OpenAssignments
            core={core}
            acknowledged={acknowledged}
            onOpen={(level, lesson) => dispatch({ type: 'onSelectLesson', level, lesson })}
          />
        )}
        <ExerciseCard core={core} view={view} dispatch={dispatch} />
      </div>
    </div>
  );
}

interface CardProps {
  core: PimlowCore;
  view: SessionView;
  dispatch(event: SessionEvent): void;
}

function ExerciseCard({ core, view, dispatch }: CardProps) {
  const { t } = useLanguage();
  // The card draws on every tick of the countdown; the rule's figures do not change.
  const mastery = useMemo(() => masteryFigures(core), [core]);
  // Beside the lesson menu from 768 px, beneath it below.
  const menuBeside = useMediaQuery('(min-width: 768px)');
  const finished = view.state === 'finished';
  const interval = view.interval;
  const melodyStaff = view.melody?.staff ?? null;
  const intervalText = view.interval ? `${t('interval')}: ${t(view.interval.nameKey as TextKey)}` : '';
  const solutionText = solutionLine(view, t);
  const labels = (list: { label: string }[]) => list.map((d) => d.label).join(', ');
  const card = useRef<HTMLElement>(null);
  useFocusKeptInCard(card, view.state);

  return (
    <section id="exercise" class="card exercise-card" aria-labelledby="exercise-heading" ref={card} tabIndex={-1}>
      <h1 id="exercise-heading" class="exercise-heading">
        {t('earTrainingExercise')}
      </h1>
      <p class="parameter-line">
        {parameterLine(core, t, view.noteNomenclature, {
          key: view.key,
          mode: view.mode,
          octaves: view.octaves,
        })}
      </p>
      {view.isPracticeSession && (
        <p class="practice-banner">
          {t('practiceSessionBanner')}: {labels(view.practiceBanner)}
        </p>
      )}
      <p class="exercise-instructions">{t(view.melody ? 'melodyInstructions' : 'exerciseInstructions')}</p>
      {view.state === 'ready' && (
        <p class="exercise-prompt">{t(menuBeside ? 'selectLevelPrompt' : 'selectLevelPromptAbove')}</p>
      )}

      {view.showStatusRow && (
        <div class="status-row">
          {view.iterationsPerLevel !== null && (
            <span class="status-session">
              {t('session')}: {view.scoredCount} / {view.iterationsPerLevel}
            </span>
          )}
          {view.secondsLeft !== null && (
            <span class={`seconds-left${view.secondsLeft <= URGENT_SECONDS ? ' seconds-left-urgent' : ''}`}>
              <Timer size={14} aria-hidden="true" /> {view.secondsLeft}s
            </span>
          )}
        </div>
      )}

      {view.state === 'ready' && (
        <div class="button-row">
          <button type="button" class="btn btn-primary" onClick={() => dispatch({ type: 'startPractice' })}>
            {t('start')}
          </button>
        </div>
      )}
      {view.state === 'awaitingAnswer' && (
        <div class="button-row">
          <button type="button" class="btn btn-secondary" onClick={() => dispatch({ type: 'replayTarget' })}>
            {t('rePlay')}
          </button>
          <button type="button" class="btn btn-secondary-light" onClick={() => dispatch({ type: 'revealAnswer' })}>
            {t('answer')}
          </button>
        </div>
      )}

      <Announcement view={view} intervalText={intervalText} solutionText={solutionText} />
      {view.showRetryMessage && <p class="feedback feedback-wrong">{t('incorrectTryAgain')}</p>}
      {view.pitchOutsideLesson && (
        <p class="feedback feedback-outside">
          {view.pitchOutsideLesson}: {t('notInThisLesson')}
        </p>
      )}
      {view.showScaleBlock && (
        <div class="scale-block">
          <p class="feedback feedback-wrong">{t(view.melody ? 'melodyIncorrect' : 'incorrectScalePlayed')}</p>
          {view.scaleRunStarted.length > 0 && <p class="scale-run">{labels(view.scaleRunStarted)}</p>}
          {view.interval && <p class="scale-interval">{intervalText}</p>}
          <button type="button" class="btn btn-secondary" onClick={() => dispatch({ type: 'demonstrateInterval' })}>
            {t(view.melody ? 'playMelody' : 'playInterval')}
          </button>
        </div>
      )}
      {finished && view.correctMark && <p class="feedback feedback-correct">{t('correctAnswerFeedback')}</p>}
      {solutionText && <p class="feedback feedback-solution">{solutionText}</p>}

      {view.melody && <MelodySlots melody={view.melody} />}

      <div class="note-buttons">
        {view.noteButtons.map((button) => (
          <button
            key={button.number}
            type="button"
            class={`note-button ${button.active ? 'note-button-active' : 'note-button-inactive'}${
              button.solution ? ' note-button-solution' : ''
            }`}
            disabled={!button.enabled}
            onClick={() => dispatch({ type: 'submitAnswer', degree: button.note })}
          >
            {/* Named by what it shows, number then name ("1 Do"): the space joins the two lines. */}
            <span class="note-number">{button.number}</span> <span class="note-label">{button.label}</span>
          </button>
        ))}
      </div>

      <AnswerInputs core={core} view={view} dispatch={dispatch} />

      <div class="counters">
        <p>
          {t('exercisesCompleted')}: {view.exercisesCompleted}
        </p>
        <p>
          {t('totalAttempts')}: {view.totalAttempts}
        </p>
      </div>

      {finished && (
        <div class="button-row">
          <button type="button" class="btn btn-primary" onClick={() => dispatch({ type: 'newExercise' })}>
            {t('continueLabel')}
          </button>
          <button type="button" class="btn btn-secondary" onClick={() => dispatch({ type: 'finishPractice' })}>
            {t('quit')}
          </button>
        </div>
      )}

      {finished && interval && (
        <div class="card card-compact interval-card">
          <h2 class="interval-title">
            <Music size={20} class="interval-icon" aria-hidden="true" /> {intervalText}
          </h2>
          <div class="staff-container">
            <StaffDisplay
              score={core.buildIntervalScore(interval.refMidi, interval.targetMidi, interval.key, interval.mode)}
              description={fillPlaceholders(t('staffDescription'), {
                tonic: interval.refLabel,
                target: interval.targetLabel,
                interval: t(interval.nameKey as TextKey),
              })}
            />
          </div>
        </div>
      )}

      {finished && melodyStaff && (
        <div class="card card-compact interval-card">
          <h2 class="interval-title">
            <Music size={20} class="interval-icon" aria-hidden="true" /> {t('melody')}
          </h2>
          <p class="melody-line">{melodyLine(melodyStaff, t)}</p>
          <div class="staff-container">
            <StaffDisplay
              score={core.buildMelodyScore(
                melodyStaff.tonicMidi,
                melodyStaff.notes.map((note) => note.midi),
                melodyStaff.key,
                melodyStaff.mode,
              )}
              description={melodyStaffDescription(melodyStaff, t)}
            />
          </div>
        </div>
      )}

      <p class="progress-notice">
        {view.loggedIn ? fillPlaceholders(t('loggedInProgressionNotice'), mastery) : t('anonymousNoProgressLockNotice')}
      </p>
      <div class="shortcut-line">
        <Keyboard size={16} aria-hidden="true" />
        <span>
          {t('keyboardShortcuts')}:{' '}
          {view.shortcuts.map((s) => `${s.letter.toUpperCase()} ${t('shortcutFor')} ${s.label}`).join(', ')}
        </span>
      </div>
    </section>
  );
}

// The control that had focus may vanish or be disabled when the state changes ("Start", the note
// buttons, "Continue"). The focus then goes to the card itself, never to a note button: Enter or
// Space there would answer "Do". In Finished it goes to "Continue", the way on.
function useFocusKeptInCard(card: { current: HTMLElement | null }, state: SessionView['state']) {
  const previous = useRef(state);
  useEffect(() => {
    if (previous.current === state) return;
    previous.current = state;
    const focused = document.activeElement as HTMLElement | null;
    if (!card.current) return;
    // The card itself only holds the focus until there is a way on.
    const parked = focused === card.current;
    const lost = !focused || focused === document.body || (focused as HTMLButtonElement).disabled;
    if (!lost && !parked) return;
    const next = state === 'finished' ? card.current.querySelector<HTMLElement>('.button-row .btn-primary') : null;
    (next ?? card.current).focus();
  }, [card, state]);
}

// After a reveal, a wrong answer and a time-out: which degree it was, named like its button.
function solutionLine(view: SessionView, t: (key: TextKey) => string): string {
  if (!view.solution) return '';
  const named = fillPlaceholders(t('theNoteWas'), { note: view.solution.label });
  return view.timedOut ? `${t('timeRanOut')} ${named}` : named;
}

// One polite live region for the feedback, so a screen reader hears each outcome once (and not
// every name of the growing scale line).
function Announcement({
  view,
  intervalText,
  solutionText,
}: {
  view: SessionView;
  intervalText: string;
  solutionText: string;
}) {
  const { t } = useLanguage();
  const format = useFormat();
  let text = '';
  if (view.pitchOutsideLesson) text = `${view.pitchOutsideLesson}: ${t('notInThisLesson')}`;
  else if (view.melody) text = melodyAnnouncement(view, t, format.count);
  else if (view.showRetryMessage) text = t('incorrectTryAgain');
  else if (view.state === 'finished') {
    const outcome = view.correctMark
      ? t('correctAnswerFeedback')
      : view.showScaleBlock
        ? t('incorrectScalePlayed')
        : '';
    text = [outcome, solutionText, intervalText].filter(Boolean).join(' ');
  }
  return (
    <div class="visually-hidden" aria-live="polite" aria-atomic="true" data-testid="announcement">
      {text}
    </div>
  );
}
