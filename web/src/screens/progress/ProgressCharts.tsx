import type { DailyChart, Degree, DegreeTable, PimlowCore } from '../../core';
import { ScrollingTable } from '../../components/table/ScrollingTable';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { useFormat, useLanguage, type Formats, type TextKey } from '../../i18n';
// The degree table's cells take the rating badges' fills.
import { ratingTone } from '../../components/badge/tones';

// Drawing units of the chart; the SVG scales to the card's width. A phone's card is half as wide:
// it draws on a narrower canvas with fewer dates, so that its texts keep a readable size.
const WIDTH = 640;
const PHONE_WIDTH = 360;
const PHONE = '(max-width: 480px)';
const HEIGHT = 260;
// The right margin holds half of the last day's label, which is centred on its point.
const PLOT = { left: 48, right: 32, top: 12, bottom: 48 };
const PLOT_HEIGHT = HEIGHT - PLOT.top - PLOT.bottom;
const PERCENT_TICKS = [0, 25, 50, 75, 100];
const MAX_DAY_TICKS = 5;
const PHONE_DAY_TICKS = 3;

const DAY_MS = 86_400_000;

function dayLabel(firstDay: string, offset: number, format: Formats): string {
  return format.day(new Date(Date.parse(`${firstDay}T00:00:00Z`) + offset * DAY_MS));
}

function dayTicks(span: number, most: number): number[] {
  const count = Math.min(span, most - 1);
  return Array.from({ length: count + 1 }, (_, i) => Math.round((i * span) / count));
}

const plotWidth = (width: number) => width - PLOT.left - PLOT.right;
const x = (day: number, span: number, width: number) =>
  PLOT.left + (span === 0 ? plotWidth(width) / 2 : (day / span) * plotWidth(width));
const y = (percentage: number) => PLOT.top + ((100 - percentage) / 100) * PLOT_HEIGHT;

// What a chart of success per day draws: the chord types' chart, or the melodies' by length.
export interface DayChartData {
  firstDay: string;
  daySpan: number;
  series: {
    mode: string;
    modeTextKey: TextKey;
    points: DailyChart['series'][number]['points'];
  }[];
}

export function SuccessByDayChart({ chart }: { chart: DailyChart }) {
  const { t } = useLanguage();
  return (
    <section class="card card-compact progress-chart" data-testid="success-by-day">
      <h2 class="progress-card__title">{t('successByDay')}</h2>
      <DayChart chart={chart} label={t('successByDay')} />
    </section>
  );
}

// The lines of success per day, a series each, with their legend; `label` names the image.
export function DayChart({ chart, label }: { chart: DayChartData; label: string }) {
  const { t } = useLanguage();
  const format = useFormat();
  const span = chart.daySpan;
  const phone = useMediaQuery(PHONE);
  const width = phone ? PHONE_WIDTH : WIDTH;
  return (
    <>
      <svg
        class="progress-chart__svg"
        viewBox={`0 0 ${width} ${HEIGHT}`}
        role="img"
        aria-label={label}
        preserveAspectRatio="xMidYMid meet"
      >
        {PERCENT_TICKS.map((p) => (
          <g key={p}>
            <line class="chart-grid" x1={PLOT.left} x2={width - PLOT.right} y1={y(p)} y2={y(p)} />
            <text class="chart-tick" x={PLOT.left - 6} y={y(p)} text-anchor="end" dominant-baseline="middle">
              {format.percent(p)}
            </text>
          </g>
        ))}
        {dayTicks(span, phone ? PHONE_DAY_TICKS : MAX_DAY_TICKS).map((day) => (
          <text class="chart-tick" key={day} x={x(day, span, width)} y={HEIGHT - PLOT.bottom + 18} text-anchor="middle">
            {dayLabel(chart.firstDay, day, format)}
          </text>
        ))}
        <text class="chart-axis-title" x={PLOT.left + plotWidth(width) / 2} y={HEIGHT - 6} text-anchor="middle">
          {t('chartDay')}
        </text>
        <text
          class="chart-axis-title"
          transform={`translate(12 ${PLOT.top + PLOT_HEIGHT / 2}) rotate(-90)`}
          text-anchor="middle"
        >
          {t('successRate')}
        </text>
        {chart.series.map((series) => (
          <g class={`chart-series chart-series--${series.mode}`} key={series.mode}>
            <polyline
              fill="none"
              points={series.points.map((p) => `${x(p.day, span, width)},${y(p.successPercentage)}`).join(' ')}
            />
            {series.points.map((p) => (
              <circle key={p.day} cx={x(p.day, span, width)} cy={y(p.successPercentage)} r={3.5}>
                <title>{`${t(series.modeTextKey)} · ${dayLabel(chart.firstDay, p.day, format)}: ${format.percent(p.successPercentage)} (${format.count(p.exercises)})`}</title>
              </circle>
            ))}
          </g>
        ))}
      </svg>
      <ul class="chart-legend">
        {chart.series.map((series) => (
          <li class={`chart-legend__item chart-series--${series.mode}`} key={series.mode}>
            <span class="chart-legend__swatch" aria-hidden="true" />
            {t(series.modeTextKey)}
          </li>
        ))}
      </ul>
    </>
  );
}

// The columns are the degrees without a key: each by its number and syllable, as on the note buttons,
// the upper tonic "8 Do".
export function SuccessByDegreeTable({ core, table }: { core: PimlowCore; table: DegreeTable }) {
  const { t } = useLanguage();
  const format = useFormat();
  return (
    <section class="card card-compact" data-testid="success-by-degree">
      <h2 id="success-by-degree-title" class="progress-card__title">
        {t('successByDegree')}
      </h2>
      <ScrollingTable labelledBy="success-by-degree-title">
        <table class="degree-table">
          <thead>
            <tr>
              <th scope="col">{t('modeSelection')}</th>
              {table.notes.map((note, index) => (
                <th scope="col" key={note}>
                  <span class="degree-table__number">{index + 1}</span>{' '}
                  <span class="degree-table__name">{core.degreeLabel(note as Degree, 'latin', 'C')}</span>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.rows.map((row) => (
              <tr key={row.mode}>
                <th scope="row">{t(row.modeTextKey)}</th>
                {row.cells.map((cell) => (
                  <td
                    key={cell.note}
                    class={`degree-cell badge--${ratingTone[cell.rating]}`}
                    title={cell.exercises > 0 ? `${t('exercises')}: ${format.count(cell.exercises)}` : undefined}
                  >
                    {cell.successPercentage === null ? '—' : format.percent(cell.successPercentage)}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </ScrollingTable>
    </section>
  );
}
