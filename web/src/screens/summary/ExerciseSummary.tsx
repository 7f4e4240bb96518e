import type { Degree, Nomenclature, SessionTotals } from '../../core';
import { useCoreState } from '../../core/useCore';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';
import { useFormat, useLanguage } from '../../i18n';
import { parameterLine } from '../../components/parameterLine';
import '../../components/button/button.css';
import '../../components/card/card.css';
import './ExerciseSummary.css';

// The five values of the last run, as `onComplete` handed them to the frame, and the frame operations.
export interface ExerciseSummaryProps extends SessionTotals {
  noteNomenclature: Nomenclature;
  loggedIn: boolean;
  onReturn(): void;
  onGoToProgress(): void;
  onPracticeMistakes(degrees: Degree[]): void;
  onReturnToLesson(): void;
}

export function ExerciseSummary(props: ExerciseSummaryProps) {
  const { t } = useLanguage();
  const format = useFormat();
  const { core, failed } = useCoreState();
  if (failed) return <CoreUnavailable />;
  if (!core) return <div class="exercise-summary" aria-busy="true" />;

  const { key, mode } = props.trainingParameters;
  const rate = core.successRate(props.exercises, props.attempts);
  const missed = core.sortMissedDegrees(props.mistakes);
  const pool = missed.map((entry) => entry.degree);

  return (
    <div class="exercise-summary">
      <section class="card summary-card" aria-labelledby="exercise-summary-heading">
        <h1 id="exercise-summary-heading" class="summary-heading">
          {t('exerciseSummary')}
        </h1>
        <p class="summary-parameters">
          {parameterLine(core, t, props.noteNomenclature, {
            ...props.trainingParameters,
            key: props.trainingParameters.randomKey ? null : key,
          })}
        </p>
        <div class="summary-totals">
          <p>
            {t('totalExercisesCompleted')}: <strong>{format.count(props.exercises)}</strong>
          </p>
          <p>
            {t('totalAttemptsMade')}: <strong>{format.count(props.attempts)}</strong>
          </p>
          <p>
            {t('successRate')}: <strong data-testid="success-rate">{format.percent(rate)}</strong>
          </p>
        </div>
        <p class="summary-verdict">{t(rate === 100 ? 'perfectScore' : 'keepPracticing')}</p>
        {missed.length > 0 && (
          <div class="missed-notes">
            <h2 class="missed-heading">{t('mistakenNotesHeading')}</h2>
            <ul class="missed-list">
              {missed.map(({ degree, count }) => (
                <li key={degree} class="missed-row">
                  <span>{core.degreeLabel(degree, props.noteNomenclature, key, mode)}</span>
                  <strong>{count}×</strong>
                </li>
              ))}
            </ul>
          </div>
        )}
        <div class="button-row">
          {props.isPracticeSession ? (
            <>
              {pool.length > 0 && (
                <button type="button" class="btn btn-primary" onClick={() => props.onPracticeMistakes(pool)}>
                  {t('continuePracticingBtn')}
                </button>
              )}
              <button type="button" class="btn btn-secondary" onClick={props.onReturnToLesson}>
                {t('returnToLessonBtn')}
              </button>
            </>
          ) : (
            <>
              {pool.length > 0 && (
                <button type="button" class="btn btn-secondary" onClick={() => props.onPracticeMistakes(pool)}>
                  {t('practiceMistakenNotesBtn')}
                </button>
              )}
              {props.loggedIn && (
                <button type="button" class="btn btn-secondary" onClick={props.onGoToProgress}>
                  {t('seeYourProgress')}
                </button>
              )}
              <button type="button" class="btn btn-primary" onClick={props.onReturn}>
                {t('returnHome')}
              </button>
            </>
          )}
        </div>
      </section>
    </div>
  );
}
