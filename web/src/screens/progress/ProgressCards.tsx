import type { ComponentChildren } from 'preact';
import type { LessonRow, ModeRow, PimlowCore, RecentRow } from '../../core';
import { useLanguage } from '../../i18n';
import { RatingBadge } from './RatingBadge';
import { recentDate } from './recentDate';

function Stat({ label, children }: { label: string; children: ComponentChildren }) {
  return (
    <div class="progress-stat">
      <span class="progress-stat__label">{label}</span>
      <span class="progress-stat__value">{children}</span>
    </div>
  );
}

// The four figures a lesson row and a chord-type row share.
function RateStats({
  core,
  row,
}: {
  core: PimlowCore;
  row: Pick<ModeRow, 'exercises' | 'successPercentage' | 'avgResponse' | 'rating'>;
}) {
  const { t } = useLanguage();
  return (
    <>
      <Stat label={t('exercises')}>{row.exercises}</Stat>
      <Stat label={t('successRate')}>{`${row.successPercentage}%`}</Stat>
      <Stat label={t('avgResponse')}>{row.avgResponse}</Stat>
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
  onGoToLesson(level: number, lesson: number): void;
}) {
  const { t } = useLanguage();
  return (
    <section class="progress-card">
      <h2 class="progress-card__title">{t('byLesson')}</h2>
      <ul class="progress-rows">
        {rows.map((row, index) => {
          const label =
            row.lesson === null ? t(row.modeTextKey) : `${t(row.modeTextKey)} — ${t('lesson')} ${row.lesson}`;
          const { linkLevel, lesson } = row;
          return (
            <li class="progress-row progress-row--lesson" key={index}>
              <div class="progress-row__label">
                {linkLevel !== null && lesson !== null ? (
                  <button type="button" class="progress-link" onClick={() => onGoToLesson(linkLevel, lesson)}>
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
    <section class="progress-card">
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

export function RecentCard({ core, rows }: { core: PimlowCore; rows: RecentRow[] }) {
  const { t } = useLanguage();
  return (
    <section class="progress-card progress-recent">
      <h2 class="progress-card__title">{t('recentExercises')}</h2>
      <ul class="progress-recent__list">
        {rows.map((row, index) => {
          const details = [row.key, row.mode, row.octaves === null ? null : `${row.octaves}${t('octaveAbbrev')}`]
            .filter((part): part is string => part !== null)
            .join(' · ');
          return (
            <li class="progress-recent__item" key={index}>
              <span class="progress-recent__date">{recentDate(core, row.createdAt)}</span>
              <span>{row.level === null ? t('level') : `${t('level')} ${row.level}`}</span>
              <span class="progress-recent__note">{row.note}</span>
              {details !== '' && <span class="progress-recent__details">{details}</span>}
              <span class={`progress-outcome progress-outcome--${row.outcome}`}>{t(row.outcome)}</span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
