import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import type { AssignmentState, ClassAssignmentsView, PimlowCore, TeacherAssignmentRow } from '../../core';
import { assignmentName, lessonName } from '../../components/assignmentName';
import { ConfirmDialog } from '../../components/dialog/ConfirmDialog';
import {
  assignmentFigures,
  failureOf,
  failureText,
  fillPlaceholders,
  requestFigures,
  useLanguage,
  type Failure,
  type TextKey,
} from '../../i18n';
import { SetAssignmentForm } from './SetAssignmentForm';
import './AssignmentsCard.css';

export const STATE_TEXT: Record<AssignmentState, TextKey> = {
  notStarted: 'stateNotStarted',
  inProgress: 'stateInProgress',
  done: 'stateDone',
  late: 'stateLate',
  missed: 'stateMissed',
};
// Finished or not first: what a teacher looks for.
const COUNTED: AssignmentState[] = ['done', 'late', 'missed', 'inProgress', 'notStarted'];

export interface AssignmentsCardProps {
  core: PimlowCore;
  classId: number;
  noteNomenclature: string;
  // Grows when the roster is asked again: students join and leave on their own.
  listed: number;
  now?: () => number;
}

type Listing = ClassAssignmentsView | 'loading' | 'failed';

// The Class tab's assignments: the form that sets one, and each with its counts per state and,
// opened, every student's state and figures. Only the latest answer for the class shown lands.
export function AssignmentsCard({ core, classId, noteNomenclature, listed, now = Date.now }: AssignmentsCardProps) {
  const { assignments } = useApi();
  const { t, lang } = useLanguage();
  const figures = useMemo(() => assignmentFigures(core), [core]);
  const [listing, setListing] = useState<Listing>('loading');
  const [error, setError] = useState<Failure | null>(null);
  const [pending, setPending] = useState<TeacherAssignmentRow | null>(null);
  const latest = useRef(0);
  const title = useRef<HTMLHeadingElement>(null);

  const load = useCallback(() => {
    const ask = ++latest.current;
    assignments.ofClass(classId).then(
      (body) => ask === latest.current && setListing(core.classAssignmentsView(body, now())),
      (failure) => {
        if (ask !== latest.current) return;
        setListing('failed');
        setError(failureOf(failure, 'classLoadFailed'));
      },
    );
  }, [assignments, classId, core, now]);
  useEffect(() => {
    setListing('loading');
    setError(null);
  }, [classId]);
  useEffect(load, [load, listed]);

  const remove = async (row: TeacherAssignmentRow) => {
    setPending(null);
    setError(null);
    try {
      await assignments.remove(classId, row.id);
    } catch (failure) {
      setError(failureOf(failure, 'classActionFailed'));
    }
    load();
    title.current?.focus();
  };

  const dateTime = new Intl.DateTimeFormat(lang, { dateStyle: 'medium', timeStyle: 'short' });
  const numbers = new Intl.NumberFormat(lang);
  return (
    <section class="card card-compact assignments-card" aria-labelledby="class-assignments-title">
      <h2 id="class-assignments-title" class="progress-card__title" tabIndex={-1} ref={title}>
        {t('assignments')}
      </h2>
      {error && (
        <p class="form-error" role="alert">
          {failureText(error, t, { ...requestFigures(core), ...figures })}
        </p>
      )}
      {listing === 'loading' ? (
        <p class="progress-muted">{t('loading')}</p>
      ) : listing === 'failed' ? null : listing.assignments.length === 0 ? (
        <p class="progress-muted">{t('noAssignmentsYet')}</p>
      ) : (
        <ul class="assignment-list">
          {listing.assignments.map((row) => {
            const name = assignmentName(core, t, row);
            return (
              <li class="assignment-item" key={row.id} data-assignment={row.id}>
                <div class="assignment-item__head">
                  <h3 class="assignment-item__name">{name}</h3>
                  <button
                    type="button"
                    class="btn btn-outline"
                    aria-label={fillPlaceholders(t('deleteAssignmentNamed'), { name })}
                    onClick={() => setPending(row)}
                  >
                    {t('deleteAssignment')}
                  </button>
                </div>
                <p class="assignment-item__facts">
                  {row.title !== null && <>{lessonName(core, t, row.level, row.lesson)} · </>}
                  {fillPlaceholders(t('assignmentAsked'), {
                    exercises: numbers.format(row.exercises),
                    percent: numbers.format(row.minSuccessPercent),
                  })}{' '}
                  ·{' '}
                  <time dateTime={row.due} class={row.overdue ? 'assignment-item__due--past' : undefined}>
                    {fillPlaceholders(t('assignmentDueOn'), { date: dateTime.format(new Date(row.dueMs)) })}
                  </time>
                </p>
                <ul class="assignment-counts">
                  {COUNTED.map((state) => (
                    <li key={state} class={`assignment-count state-badge state-badge--${state}`}>
                      {t(STATE_TEXT[state])}: {numbers.format(row.counts[state])}
                    </li>
                  ))}
                </ul>
                {row.students.length > 0 && (
                  <details class="assignment-students">
                    <summary>{t('eachStudent')}</summary>
                    <div class="assignment-students__scroll">
                      <table class="assignment-table">
                        <caption class="visually-hidden">{name}</caption>
                        <thead>
                          <tr>
                            <th scope="col">{t('student')}</th>
                            <th scope="col">{t('assignmentState')}</th>
                            <th scope="col">{t('exercises')}</th>
                            <th scope="col">{t('successRate')}</th>
                            <th scope="col">{t('assignmentFinishedAt')}</th>
                          </tr>
                        </thead>
                        <tbody>
                          {row.students.map((student) => (
                            <tr key={student.userId}>
                              <th scope="row">{student.username}</th>
                              <td>
                                <span class={`state-badge state-badge--${student.progress.state}`}>
                                  {t(STATE_TEXT[student.progress.state])}
                                </span>
                              </td>
                              <td class="assignment-table__number">
                                {numbers.format(student.progress.exercises)} / {numbers.format(row.exercises)}
                              </td>
                              <td class="assignment-table__number">
                                {student.progress.exercises === 0
                                  ? '—'
                                  : `${numbers.format(student.progress.successPercentage)}%`}
                              </td>
                              <td>
                                {student.progress.completedAt === null
                                  ? '—'
                                  : dateTime.format(new Date(student.progress.completedAt))}
                              </td>
                            </tr>
                          ))}
                        </tbody>
                      </table>
                    </div>
                  </details>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <h3 class="assignment-form__title">{t('setAssignment')}</h3>
      <SetAssignmentForm core={core} classId={classId} noteNomenclature={noteNomenclature} onSet={load} now={now} />
      {pending && (
        <ConfirmDialog
          title={fillPlaceholders(t('deleteAssignmentTitle'), { name: assignmentName(core, t, pending) })}
          message={t('deleteAssignmentMessage')}
          confirmLabel={t('deleteAssignment')}
          onConfirm={() => void remove(pending)}
          onCancel={() => setPending(null)}
        />
      )}
    </section>
  );
}
