import { RatingBadge } from '../../components/rating-badge/RatingBadge';
import { Stat } from '../../components/stat/Stat';
import type { LessonRow, ModeRow, PimlowCore, RecentRow } from '../../core';
import { ScrollingTable } from '../../components/table/ScrollingTable';
import { useFormat, useLanguage } from '../../i18n';

// The four figures a lesson row and a chord-type row share.
function RateStats({
  core,
  row,
}: {
  core: PimlowCore;
  row: Pick<ModeRow, 'exercises' | 'successPercentage' | 'avgResponseSeconds' | 'rating'>;
}) {
  const { t } = useLanguage();
  const format = useFormat();
  return (
    <>
      <Stat label={t('exercises')}>{format.count(row.exercises)}</Stat>
      <Stat label={t('successRate')}>{format.percent(row.successPercentage)}</Stat>
      <Stat label={t('avgResponse')}>{format.seconds(row.avgResponseSeconds)}</Stat>
      <Stat label={t('rating')}>
        <RatingBadge core={core} rating={row.rating} />
      </Stat>
    </>
  );
}

export function LessonCard({
  core,
  rows,
  onGoToLesson,
}: {
  core: PimlowCore;
  rows: LessonRow[];
  // None on a page that only shows (a student's, to their teacher): the labels are then no links.
  onGoToLesson?(level: number, lesson: number): void;
}) {
  const { t } = useLanguage();
  return (
    <section class="card card-compact">
      <h2 class="progress-card__title">{t('byLesson')}</h2>
      <ul class="progress-rows">
        {rows.map((row, index) => {
          const label =
            row.lesson === null ? t(row.modeTextKey) : `${t(row.modeTextKey)} — ${t('lesson')} ${row.lesson}`;
          const { linkLevel, lesson } = row;
          return (
            <li class="progress-row progress-row--lesson" key={index}>
              <div class="progress-row__label">
                {onGoToLesson && linkLevel !== null && lesson !== null ? (
                  <button type="button" class="btn btn-link" onClick={() => onGoToLesson(linkLevel, lesson)}>
                    {label}
                  </button>
                ) : (
                  <span>{label}</span>
                )}
              </div>
              <Stat label={t('keySelection')}>{row.keyLabel}</Stat>
              <RateStats core={core} row={row} />
            </li>
          );
        })}
      </ul>
    </section>
  );
}

export function ModeCard({ core, rows }: { core: PimlowCore; rows: ModeRow[] }) {
  const { t } = useLanguage();
  return (
    <section class="card card-compact">
      <h2 class="progress-card__title">{t('byMode')}</h2>
      <ul class="progress-rows">
        {rows.map((row, index) => (
          <li class="progress-row progress-row--mode" key={index}>
            <div class="progress-row__label">{t(row.modeTextKey)}</div>
            <RateStats core={core} row={row} />
          </li>
        ))}
      </ul>
    </section>
  );
}

// A table whose columns line up; only its own region scrolls, and a keyboard can reach it to do so.
export function RecentCard({ rows }: { rows: RecentRow[] }) {
  const { t } = useLanguage();
  const format = useFormat();
  return (
    <section class="card card-compact progress-recent">
      <h2 id="recent-exercises-title" class="progress-card__title">
        {t('recentExercises')}
      </h2>
      <ScrollingTable labelledBy="recent-exercises-title" class="progress-recent__scroll">
        <table class="progress-recent__table">
          <thead>
            <tr>
              <th scope="col">{t('recentDate')}</th>
              <th scope="col">{t('level')}</th>
              <th scope="col">{t('recentNote')}</th>
              <th scope="col">{t('recentDetails')}</th>
              <th scope="col">{t('recentOutcome')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => {
              const octaves = row.octaves === 'all' ? t('octavesAll') : row.octaves;
              const details = [
                row.keyLabel,
                row.modeTextKey === null ? null : t(row.modeTextKey),
                octaves === null ? null : `${octaves} ${t('octaveAbbrev')}`,
              ]
                .filter((part): part is string => part !== null)
                .join(' · ');
              return (
                <tr class="progress-recent__item" key={index}>
                  <td class="progress-recent__date">{format.dateTime(row.createdAt)}</td>
                  <td>{row.level === null ? t('level') : `${t('level')} ${row.level}`}</td>
                  <td class="progress-recent__note">{row.noteLabel}</td>
                  <td class="progress-recent__details">{details}</td>
                  <td class={`progress-outcome progress-outcome--${row.outcome}`}>{t(row.outcome)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </ScrollingTable>
    </section>
  );
}
