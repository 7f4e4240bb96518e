import { useMemo, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import type { PimlowCore } from '../../core';
import { SelectField } from '../../components/field/SelectField';
import {
  assignmentFigures,
  failureOf,
  failureText,
  fillPlaceholders,
  requestFigures,
  useLanguage,
  type Failure,
} from '../../i18n';
import '../../components/button/button.css';
import '../../components/field/field.css';

const upTo = (count: number) => Array.from({ length: count }, (_, i) => i + 1);
const twoDigits = (n: number) => String(n).padStart(2, '0');

// A datetime-local value for `date` in the user's zone: "2026-03-12T18:00".
function localInputValue(date: Date): string {
  return (
    `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}` +
    `T${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`
  );
}

// The input's local time as ISO 8601 with the offset that time has in the user's zone, which the
// server keeps in UTC: "2026-03-12T18:00:00+01:00".
export function dueWithOffset(local: string): string {
  const east = -new Date(local).getTimezoneOffset();
  const sign = east < 0 ? '-' : '+';
  const minutes = Math.abs(east);
  return `${local}:00${sign}${twoDigits(Math.floor(minutes / 60))}:${twoDigits(minutes % 60)}`;
}

export interface SetAssignmentFormProps {
  core: PimlowCore;
  classId: number;
  noteNomenclature: string;
  onSet(): void;
  // Tests only: the wall clock.
  now?: () => number;
}

// The lesson menu's choices, how many exercises, what success and by when; the server's core judges
// the whole and its refusal is shown in the user's language.
export function SetAssignmentForm({ core, classId, noteNomenclature, onSet, now = Date.now }: SetAssignmentFormProps) {
  const { assignments } = useApi();
  const { t } = useLanguage();
  const limits = useMemo(() => core.assignmentLimits(), [core]);
  const figures = useMemo(() => assignmentFigures(core), [core]);
  // A week from now, on the hour.
  const [due, setDue] = useState(() => {
    const week = new Date(now() + 7 * 86_400_000);
    week.setMinutes(0, 0, 0);
    return localInputValue(week);
  });
  const [title, setTitle] = useState('');
  const [level, setLevel] = useState(1);
  const [lesson, setLesson] = useState(1);
  const [exercises, setExercises] = useState('20');
  const [success, setSuccess] = useState('80');
  const [error, setError] = useState<Failure | null>(null);
  const [busy, setBusy] = useState(false);
  const inFlight = useRef(false);

  const mode = core.modeForLevel(level);
  const lessonOptions = upTo(core.lessonCount).map((n) => ({
    value: String(n),
    label: `${t('lesson')} ${n}: ${core
      .lessonNoteSet(level, core.lessonById(n))
      .map((degree) => core.degreeLabel(degree, noteNomenclature, 'C', mode))
      .join(', ')}`,
  }));

  const submit = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError(null);
    try {
      await assignments.set(classId, {
        ...(title.trim() === '' ? {} : { title }),
        level,
        lesson,
        exercises: Number(exercises),
        minSuccessPercent: Number(success),
        due: dueWithOffset(due),
      });
      setTitle('');
      onSet();
    } catch (failure) {
      setError(failureOf(failure, 'classActionFailed'));
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  return (
    <form class="class-form assignment-form" onSubmit={submit}>
      <div class="assignment-form__grid">
        <div class="field assignment-form__wide">
          <label class="field-label" for="assignment-title">
            {t('assignmentTitle')}
          </label>
          <input
            id="assignment-title"
            class="field-input"
            maxLength={limits.titleMaxChars}
            autocomplete="off"
            aria-describedby="assignment-title-help"
            value={title}
            onInput={(event) => setTitle(event.currentTarget.value)}
          />
          <span class="field-help" id="assignment-title-help">
            {fillPlaceholders(t('assignmentTitleHelp'), figures)}
          </span>
        </div>
        <SelectField
          id="assignment-level"
          label={t('level')}
          value={String(level)}
          options={upTo(core.levelCount).map((n) => ({
            value: String(n),
            label: `${t('level')} ${n} — ${t(core.modeTextKey(core.modeForLevel(n)))}`,
          }))}
          onChange={(value) => setLevel(Number(value))}
        />
        <SelectField
          id="assignment-lesson"
          label={t('lesson')}
          value={String(lesson)}
          options={lessonOptions}
          onChange={(value) => setLesson(Number(value))}
        />
        <div class="field">
          <label class="field-label" for="assignment-exercises">
            {t('exercises')}
          </label>
          <input
            id="assignment-exercises"
            class="field-input"
            type="number"
            inputMode="numeric"
            min={1}
            max={limits.maxExercises}
            step={1}
            required
            aria-describedby="assignment-exercises-help"
            value={exercises}
            onInput={(event) => setExercises(event.currentTarget.value)}
          />
          <span class="field-help" id="assignment-exercises-help">
            {fillPlaceholders(t('assignmentExercisesHelp'), figures)}
          </span>
        </div>
        <div class="field">
          <label class="field-label" for="assignment-success">
            {t('assignmentSuccess')}
          </label>
          <input
            id="assignment-success"
            class="field-input"
            type="number"
            inputMode="numeric"
            min={0}
            max={100}
            step={1}
            required
            value={success}
            onInput={(event) => setSuccess(event.currentTarget.value)}
          />
        </div>
        <div class="field assignment-form__wide">
          <label class="field-label" for="assignment-due">
            {t('assignmentDueLabel')}
          </label>
          <input
            id="assignment-due"
            class="field-input"
            type="datetime-local"
            required
            aria-describedby="assignment-due-help"
            value={due}
            onInput={(event) => setDue(event.currentTarget.value)}
          />
          <span class="field-help" id="assignment-due-help">
            {fillPlaceholders(t('assignmentDueHelp'), { zone })}
          </span>
        </div>
      </div>
      {error && (
        <p class="form-error" role="alert">
          {failureText(error, t, { ...requestFigures(core), ...figures })}
        </p>
      )}
      <button type="submit" class="btn btn-primary" disabled={busy}>
        {t('setAssignmentButton')}
      </button>
    </form>
  );
}
