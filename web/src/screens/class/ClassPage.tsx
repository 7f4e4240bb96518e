import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { TaughtClass } from '../../api/classes';
import { useApi } from '../../api/context';
import type { StudentRow } from '../../core';
import { useCoreState } from '../../core/useCore';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';
import { ConfirmDialog } from '../../components/dialog/ConfirmDialog';
import { RatingBadge } from '../../components/rating-badge/RatingBadge';
import { Stat } from '../../components/stat/Stat';
import { SelectField } from '../../components/field/SelectField';
import {
  failureOf,
  fillPlaceholders,
  NO_VALUE,
  useFailureText,
  useFormat,
  useLanguage,
  type Failure,
  type TextKey,
} from '../../i18n';
import { ProgressPage } from '../progress';
import { AssignmentsCard } from './AssignmentsCard';
import { ClassHeatMap } from './ClassHeatMap';
import { CreateClassForm } from './CreateClassForm';
import { chosenClass, type PendingAction } from './classPageState';
import '../../components/button/button.css';
import '../../components/card/card.css';
import '../progress/progress.css';
import './ClassPage.css';

export interface ClassPageProps {
  noteNomenclature: string;
  // A class was created or deleted: the frame asks again whether the "Class" tab stays.
  onClassesChanged(): void;
}

type Roster = { students: StudentRow[] } | 'loading' | 'failed';

// What each question asks, and what its button says.
const CONFIRMATIONS: Record<PendingAction['kind'], { title: TextKey; message: TextKey; confirm: TextKey }> = {
  renewCode: { title: 'renewJoinCodeTitle', message: 'renewJoinCodeMessage', confirm: 'renewJoinCode' },
  deleteClass: { title: 'deleteClassTitle', message: 'deleteClassMessage', confirm: 'deleteClass' },
  removeStudent: { title: 'removeStudentTitle', message: 'removeStudentMessage', confirm: 'removeStudent' },
};

export function ClassPage({ noteNomenclature, onClassesChanged }: ClassPageProps) {
  const { classes: api, assignments } = useApi();
  const { t } = useLanguage();
  const format = useFormat();
  const failureText = useFailureText();
  const { core, failed } = useCoreState();
  const [list, setList] = useState<TaughtClass[] | null>(null);
  const [shown, setShown] = useState<number | null>(null);
  const [roster, setRoster] = useState<Roster>('loading');
  const [error, setError] = useState<Failure | null>(null);
  const [pending, setPending] = useState<PendingAction | null>(null);
  const [student, setStudent] = useState<{ userId: number; username: string } | null>(null);
  // The class whose code was just renewed, said once the new code is in.
  const [renewed, setRenewed] = useState<number | null>(null);
  // Every answer to the list asks the roster again: students join and leave on their own.
  const [listed, setListed] = useState(0);
  // Where the focus goes once the button that asked is gone with its row or class.
  const title = useRef<HTMLHeadingElement>(null);

  const loadList = useCallback(
    (created?: number) =>
      api.list().then(
        (answer) => {
          setList(answer.teaching);
          setShown((current) => chosenClass(answer.teaching, current, created));
          setListed((n) => n + 1);
        },
        (failure) => {
          setList((current) => current ?? []);
          setError(failureOf(failure, 'classLoadFailed'));
        },
      ),
    [api],
  );
  useEffect(() => void loadList(), [loadList]);

  // Only the answer for the class shown now may land: one that comes late, after the teacher chose
  // another class, is dropped, as the progress page drops a reply its account no longer wants.
  useEffect(() => {
    if (shown === null || !core) return;
    let live = true;
    setRoster('loading');
    api.students(shown).then(
      (body) => live && setRoster(core.classRosterView(body)),
      (failure) => {
        if (!live) return;
        setRoster('failed');
        setError(failureOf(failure, 'classLoadFailed'));
      },
    );
    return () => {
      live = false;
    };
  }, [shown, core, api, listed]);

  const studentSource = useMemo(
    () => (student && shown !== null ? api.studentProgress(shown, student.userId) : null),
    [api, shown, student],
  );

  const backToClass = () => {
    setStudent(null);
    void loadList();
  };

  if (failed) return <CoreUnavailable />;
  if (student && studentSource) {
    return (
      <ProgressPage
        loggedIn
        username={null}
        noteNomenclature={noteNomenclature}
        onGoToLogin={() => undefined}
        onBackToTraining={backToClass}
        student={{ name: student.username, source: studentSource, onBack: backToClass }}
      />
    );
  }

  const current = list?.find((c) => c.id === shown) ?? null;

  // Every change ends with the list asked again, so that the page shows what the server holds.
  const act = async (change: () => Promise<unknown>, after: () => void) => {
    setError(null);
    setRenewed(null);
    try {
      await change();
      after();
    } catch (failure) {
      setError(failureOf(failure, 'classActionFailed'));
    }
  };
  const confirm = () => {
    const action = pending;
    setPending(null);
    if (!action) return;
    const settled = () => {
      void loadList();
      title.current?.focus();
    };
    if (action.kind === 'renewCode') {
      void act(
        () => api.renewCode(action.classId),
        () => {
          setRenewed(action.classId);
          void loadList();
        },
      );
    } else if (action.kind === 'deleteClass') {
      void act(
        () => api.remove(action.classId),
        () => {
          settled();
          onClassesChanged();
        },
      );
    } else {
      void act(() => api.removeMember(action.classId, action.userId), settled);
    }
  };

  return (
    <div class="progress-page class-page">
      <h1 class="progress-title" tabIndex={-1} ref={title}>
        {t('classTab')}
      </h1>
      {error && (
        <p class="form-error" role="alert">
          {failureText(error)}
        </p>
      )}
      {list === null || !core ? (
        <p class="progress-muted progress-centred">{t('loading')}</p>
      ) : (
        <>
          {current && (
            <section class="card card-compact class-overview" aria-labelledby="class-overview-title">
              <h2 id="class-overview-title" class="progress-card__title">
                {current.name}
              </h2>
              {list.length > 1 && (
                <SelectField
                  id="class-choice"
                  label={t('chooseClass')}
                  value={String(current.id)}
                  options={list.map((c) => ({ value: String(c.id), label: c.name }))}
                  onChange={(id) => {
                    setRenewed(null);
                    setShown(Number(id));
                  }}
                />
              )}
              <div class="class-code">
                <span class="progress-stat__label" id="class-code-label">
                  {t('joinCode')}
                </span>
                <output class="class-code__value" aria-labelledby="class-code-label">
                  {current.joinCode}
                </output>
                <p class="field-help">{t('joinCodeShareHelp')}</p>
              </div>
              <p class="form-message class-code__renewed" role="status">
                {renewed === current.id ? fillPlaceholders(t('joinCodeRenewed'), { code: current.joinCode }) : ''}
              </p>
              <div class="class-actions">
                <button
                  type="button"
                  class="btn btn-outline"
                  onClick={() => setPending({ kind: 'renewCode', classId: current.id, name: current.name })}
                >
                  {t('renewJoinCode')}
                </button>
                <a
                  class="btn btn-outline"
                  href={assignments.exportUrl(current.id, -new Date().getTimezoneOffset())}
                  download
                  aria-describedby="class-export-help"
                >
                  {t('downloadCsv')}
                </a>
                <button
                  type="button"
                  class="btn btn-danger"
                  onClick={() => setPending({ kind: 'deleteClass', classId: current.id, name: current.name })}
                >
                  {t('deleteClass')}
                </button>
              </div>
              <p class="field-help" id="class-export-help">
                {t('downloadCsvHelp')}
              </p>
            </section>
          )}
          {current && (
            <section class="card card-compact" aria-labelledby="class-students-title">
              <h2 id="class-students-title" class="progress-card__title">
                {t('students')}
              </h2>
              {roster === 'loading' ? (
                <p class="progress-muted">{t('loading')}</p>
              ) : roster === 'failed' ? null : roster.students.length === 0 ? (
                <p class="progress-muted">{t('noStudentsYet')}</p>
              ) : (
                <ul class="progress-rows">
                  {roster.students.map((row) => (
                    <li class="progress-row class-row" key={row.userId}>
                      <div class="progress-row__label">
                        <button
                          type="button"
                          class="btn btn-link"
                          onClick={() => setStudent({ userId: row.userId, username: row.username })}
                        >
                          {row.username}
                        </button>
                      </div>
                      <Stat label={t('overallRating')}>
                        <RatingBadge core={core} rating={row.overallRating} />
                      </Stat>
                      <Stat label={t('exercisesLast7Days')}>{format.count(row.exercisesLast7Days)}</Stat>
                      <Stat label={t('lastPractice')}>
                        {row.lastPracticeAt === null ? NO_VALUE : format.dateTime(row.lastPracticeAt)}
                      </Stat>
                      <Stat label={t('currentLesson')}>
                        {`${t('level')} ${row.currentLesson.level} — ${t('lesson')} ${row.currentLesson.lesson}`}
                      </Stat>
                      <Stat label={t('weakestDegrees')}>
                        {row.weakestDegrees.length === 0
                          ? NO_VALUE
                          : row.weakestDegrees
                              // Over every key: the degree by its syllable, the upper tonic as "Do".
                              .map(
                                (d) =>
                                  `${core.degreeLabel(d.note, 'latin', 'C')} ${format.percent(d.successPercentage)}`,
                              )
                              .join(', ')}
                      </Stat>
                      <div class="class-row__action">
                        <button
                          type="button"
                          class="btn btn-danger"
                          aria-label={fillPlaceholders(t('removeStudentNamed'), { name: row.username })}
                          onClick={() =>
                            setPending({
                              kind: 'removeStudent',
                              classId: current.id,
                              userId: row.userId,
                              username: row.username,
                            })
                          }
                        >
                          {t('removeStudent')}
                        </button>
                      </div>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          )}
          {current && <ClassHeatMap core={core} classId={current.id} listed={listed} />}
          {current && (
            <AssignmentsCard core={core} classId={current.id} noteNomenclature={noteNomenclature} listed={listed} />
          )}
          <section class="card card-compact" aria-labelledby="class-create-title">
            <h2 id="class-create-title" class="progress-card__title">
              {list.length === 0 ? t('teachAClass') : t('createAnotherClass')}
            </h2>
            <CreateClassForm
              idPrefix="class-page"
              onCreated={(id) => {
                void loadList(id);
                onClassesChanged();
              }}
            />
          </section>
        </>
      )}
      {pending && (
        <ConfirmDialog
          title={
            pending.kind === 'removeStudent'
              ? fillPlaceholders(t('removeStudentTitle'), { name: pending.username })
              : fillPlaceholders(t(CONFIRMATIONS[pending.kind].title), { name: pending.name })
          }
          message={t(CONFIRMATIONS[pending.kind].message)}
          confirmLabel={t(CONFIRMATIONS[pending.kind].confirm)}
          onConfirm={confirm}
          onCancel={() => setPending(null)}
        />
      )}
    </div>
  );
}
