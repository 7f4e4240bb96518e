import type { MelodyCard, MelodyNotesTextKey } from '../../core';
import { Stat } from '../../components/stat/Stat';
import { useFormat, useLanguage } from '../../i18n';
import { DayChart } from './ProgressCharts';

// Melodies by their length, and their success per day once there are two days to draw; the figures
// are the core's (melodyCard), from the statistics' `melodies`.
export function MelodiesCard({ card }: { card: MelodyCard }) {
  const { t } = useLanguage();
  const format = useFormat();
  return (
    <section class="card card-compact progress-melodies" data-testid="melodies" aria-labelledby="melodies-title">
      <h2 id="melodies-title" class="progress-card__title">
        {t('melodiesCardTitle')}
      </h2>
      <ul class="progress-rows">
        {card.lengths.map((row) => (
          <li class="progress-row progress-row--melody" key={row.notes}>
            <div class="progress-row__label">{t(`melodyNotes${row.notes}` as MelodyNotesTextKey)}</div>
            <Stat label={t('exercises')}>{format.count(row.exercises)}</Stat>
            <Stat label={t('melodiesRight')}>{format.percent(row.successPercentage)}</Stat>
            <Stat label={t('melodyNotesRight')}>{format.percent(row.notesRightPercentage)}</Stat>
          </li>
        ))}
      </ul>
      {card.chart.visible && (
        <div class="progress-melodies__chart">
          <h3 class="progress-melodies__subtitle">{t('melodiesByDay')}</h3>
          <DayChart chart={card.chart} label={t('melodiesByDay')} />
        </div>
      )}
    </section>
  );
}
