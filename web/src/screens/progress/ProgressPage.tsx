import { useEffect, useState } from 'preact/hooks';
import type { ProgressApi } from '../../api/results';
import { useApi } from '../../api/context';
import { useCoreState } from '../../core/useCore';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';
import type { DailyChart, ProgressView } from '../../core';
import { RatingBadge } from '../../components/badge/RatingBadge';
import { fillPlaceholders, useFormat, useLanguage } from '../../i18n';
import { LessonCard, ModeCard, RecentCard } from './ProgressCards';
import { SuccessByDayChart, SuccessByDegreeTable } from './ProgressCharts';
import { MelodiesCard } from './MelodiesCard';
import '../../components/button/button.css';
import '../../components/card/card.css';
import './progress.css';

export interface ProgressPageProps {
  loggedIn: boolean;
  username: string | null;
  noteNomenclature: string;
  onGoToLogin(): void;
  onGoToLesson?(level: number, lesson: number): void;
  onBackToTraining(): void;
  // Another account's page, read through its own source: it only shows, and its way back is its own.
  student?: StudentSource;
}

export interface StudentSource {
  name: string;
  source: ProgressApi;
  onBack(): void;
}

const EMPTY_SUMMARY = { summary: [], summaryByMode: [], summaryByLesson: [], recent: [] };

interface Stats {
  daily: unknown;
  byDegree: unknown;
  melodies?: unknown; // only for someone who practised melodies
}

// The summary is fetched afresh every time the page is shown; a failed load keeps the lists as they
// were. The statistics behind the charts come separately: without them there are no charts.
function useResults(loggedIn: boolean, api: ProgressApi) {
  const [summary, setSummary] = useState<unknown>(EMPTY_SUMMARY);
  const [stats, setStats] = useState<Stats | null>(null);
  const [loading, setLoading] = useState(loggedIn);
  useEffect(() => {
    if (!loggedIn) return;
    let live = true;
    setLoading(true);
    api
      .getResults()
      .then(
        (body) => live && setSummary(body),
        () => undefined,
      )
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [loggedIn, api]);
  useEffect(() => {
    if (!loggedIn) return;
    let live = true;
    api.getResultsStats(-new Date().getTimezoneOffset()).then(
      (body) => {
        if (live && body !== null && typeof body === 'object') setStats(body as Stats);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [loggedIn, api]);
  return { summary, stats, loading };
}

export function ProgressPage({
  loggedIn,
  username,
  noteNomenclature,
  onGoToLogin,
  onGoToLesson,
  onBackToTraining,
  student,
}: ProgressPageProps) {
  const { t } = useLanguage();
  const { progress } = useApi();
  const api = student?.source ?? progress;
  const { core, failed } = useCoreState();
  const { summary, stats, loading } = useResults(loggedIn, api);

  // The page's own print rules hide the frame around it, and only while it is shown.
  useEffect(() => {
    document.documentElement.classList.add('printing-progress');
    return () => document.documentElement.classList.remove('printing-progress');
  }, []);

  if (!loggedIn) {
    return (
      <div class="progress-page progress-page--signed-out">
        <h1 class="progress-title progress-title--centred">{t('yourProgress')}</h1>
        <section class="card card-compact progress-signin">
          <p class="progress-muted">{t('loginRequiredForProgress')}</p>
          <button type="button" class="btn btn-primary" onClick={onGoToLogin}>
            {t('logInRegister')}
          </button>
          <button type="button" class="btn btn-outline" onClick={onBackToTraining}>
            {t('backToTraining')}
          </button>
        </section>
      </div>
    );
  }

  const view = core ? core.progressView(summary, noteNomenclature) : null;
  const chart = core && stats ? core.dailyChart(stats.daily) : null;
  const degrees = core && stats ? core.degreeTable(stats.byDegree) : null;
  const melodies = core && stats ? core.melodyCard(stats.melodies) : null;
  // Melodies alone count for no lesson: their card and the lists are still worth a page.
  const hasResults = Boolean(view?.hasSummary || melodies?.visible);
  const title = student ? fillPlaceholders(t('studentProgress'), { name: student.name }) : t('yourProgress');

  return (
    <div class="progress-page">
      <PrintHeading title={title} account={student?.name ?? username} view={view} chart={chart} />
      <div class="progress-topbar">
        <h1 class="progress-title">{title}</h1>
        <div class="progress-topbar__actions">
          <button type="button" class="btn btn-outline" onClick={student?.onBack ?? onBackToTraining}>
            {student ? t('backToClass') : t('backToTraining')}
          </button>
          {hasResults && (
            <button type="button" class="btn btn-outline" onClick={() => window.print()}>
              {t('exportPdf')}
            </button>
          )}
        </div>
      </div>
      {failed ? (
        <CoreUnavailable />
      ) : loading || !core || !view ? (
        <p class="progress-muted progress-centred">{t('loading')}</p>
      ) : !hasResults ? (
        <section class="card card-compact">
          <p class="progress-muted progress-centred">{t('noExercisesYet')}</p>
        </section>
      ) : (
        <>
          {view.hasSummary && (
            <section class="card card-compact progress-overall">
              <h2 class="progress-card__title">{t('overallRating')}</h2>
              <RatingBadge core={core} rating={view.overallRating} />
            </section>
          )}
          {chart?.visible && <SuccessByDayChart chart={chart} />}
          {view.hasSummary && (
            <>
              <LessonCard core={core} rows={view.lessons} onGoToLesson={student ? undefined : onGoToLesson} />
              <ModeCard core={core} rows={view.modes} />
            </>
          )}
          {melodies?.visible && <MelodiesCard card={melodies} />}
          {degrees && degrees.rows.length > 0 && <SuccessByDegreeTable core={core} table={degrees} />}
          <RecentCard rows={view.recent} />
        </>
      )}
    </div>
  );
}

// Heads a printed report: whose it is, when it was printed, and the days its results span (those of
// the charts, else of the recent list). Shown only in print.
function PrintHeading({
  title,
  account,
  view,
  chart,
}: {
  title: string;
  account: string | null;
  view: ProgressView | null;
  chart: DailyChart | null;
}) {
  const { t } = useLanguage();
  const format = useFormat();
  const period = reportPeriod(view, chart);
  return (
    <header class="progress-print-heading">
      <h1 class="progress-print-title">{title}</h1>
      <dl class="progress-print-facts">
        {account && (
          <div>
            <dt>{t('reportAccount')}</dt>
            <dd>{account}</dd>
          </div>
        )}
        <div>
          <dt>{t('reportDate')}</dt>
          <dd>{format.longDate(new Date())}</dd>
        </div>
        {period && (
          <div>
            <dt>{t('reportPeriod')}</dt>
            <dd>{`${format.longDate(period.from)} – ${format.longDate(period.to)}`}</dd>
          </div>
        )}
      </dl>
    </header>
  );
}

function reportPeriod(view: ProgressView | null, chart: DailyChart | null): { from: Date; to: Date } | null {
  // The chart's days are local calendar days: noon keeps them on their date in every time zone.
  if (chart && chart.firstDay !== '') {
    return { from: new Date(`${chart.firstDay}T12:00:00`), to: new Date(`${chart.lastDay}T12:00:00`) };
  }
  const times = (view?.recent ?? []).map((row) => Date.parse(row.createdAt)).filter((time) => !Number.isNaN(time));
  if (times.length === 0) return null;
  return { from: new Date(Math.min(...times)), to: new Date(Math.max(...times)) };
}
