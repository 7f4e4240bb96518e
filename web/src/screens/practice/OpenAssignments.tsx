import { ClipboardList } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import type { PimlowCore, StudentAssignmentRow } from '../../core';
import { assignmentName } from '../../components/assignmentName';
import { fillPlaceholders, useLanguage } from '../../i18n';
import './OpenAssignments.css';

export interface OpenAssignmentsProps {
  core: PimlowCore;
  // Grows with each result the server acknowledged: the list is asked again.
  acknowledged: number;
  onOpen(level: number, lesson: number): void;
  // Tests only: the wall clock.
  now?: () => number;
}

// The signed-in student's assignments still to do, soonest due first; choosing one opens its lesson.
// Asked as the screen starts and, while it lists any, after each acknowledged result; an assignment
// finished meanwhile is said in a status line. Only the latest answer lands; a failure changes nothing.
export function OpenAssignments({ core, acknowledged, onOpen, now = Date.now }: OpenAssignmentsProps) {
  const { assignments } = useApi();
  const { t, lang } = useLanguage();
  const [open, setOpen] = useState<StudentAssignmentRow[]>([]);
  const [finished, setFinished] = useState<StudentAssignmentRow[]>([]);
  const openIds = useRef<number[] | null>(null);
  const latest = useRef(0);

  useEffect(() => {
    if (acknowledged > 0 && openIds.current !== null && openIds.current.length === 0) return;
    const ask = ++latest.current;
    assignments.own().then(
      (body) => {
        if (ask !== latest.current) return;
        const view = core.studentAssignmentsView(body, now(), openIds.current ?? []);
        openIds.current = view.open.map((a) => a.id);
        setOpen(view.open);
        if (view.justFinished.length > 0) setFinished(view.justFinished);
      },
      () => undefined,
    );
  }, [assignments, core, acknowledged, now]);

  if (open.length === 0 && finished.length === 0) return null;
  const relative = new Intl.RelativeTimeFormat(lang, { numeric: 'auto' });
  const exact = new Intl.DateTimeFormat(lang, { dateStyle: 'full', timeStyle: 'short' });
  const dueText = (row: StudentAssignmentRow) => {
    const at = now();
    const words = core.dueInWords(
      row.dueMs,
      at,
      -new Date(row.dueMs).getTimezoneOffset(),
      -new Date(at).getTimezoneOffset(),
    );
    const when = relative.format(words.value, words.unit);
    return fillPlaceholders(t(row.overdue ? 'assignmentOverdue' : 'assignmentDue'), { when });
  };

  return (
    <section class="card card-compact open-assignments" aria-labelledby="open-assignments-title">
      <h2 id="open-assignments-title" class="open-assignments__title">
        <ClipboardList size={18} aria-hidden="true" /> {t('yourAssignments')}
      </h2>
      <div role="status" class="open-assignments__finished">
        {finished.map((row) => (
          <p key={row.id} class="feedback feedback-correct">
            {fillPlaceholders(t(row.progress.state === 'late' ? 'assignmentFinishedLate' : 'assignmentFinished'), {
              name: assignmentName(core, t, row),
            })}
          </p>
        ))}
      </div>
      {open.length > 0 && (
        <ul class="open-assignments__list">
          {open.map((row) => (
            <li key={row.id} class={`open-assignment${row.overdue ? ' open-assignment--overdue' : ''}`}>
              <button
                type="button"
                class="btn btn-link open-assignment__name"
                onClick={() => onOpen(row.level, row.lesson)}
              >
                {assignmentName(core, t, row)}
              </button>
              <span class="open-assignment__facts">
                <time dateTime={row.due} title={exact.format(new Date(row.dueMs))}>
                  {dueText(row)}
                </time>
                {' · '}
                <span class="open-assignment__count">
                  {fillPlaceholders(t('assignmentExercisesDone'), {
                    done: String(row.progress.exercises),
                    total: String(row.exercises),
                  })}
                </span>
                {' · '}
                {fillPlaceholders(t('assignmentSuccessAsked'), { percent: String(row.minSuccessPercent) })}
              </span>
              <span class="open-assignment__class">
                {fillPlaceholders(t('assignmentFromClass'), { className: row.className, teacher: row.teacher })}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
