import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import type { ClassHeatMap as HeatMap, Degree, HeatBand, PimlowCore } from '../../core';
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
import './AssignmentsCard.css';

const BANDS: HeatBand[] = [1, 2, 3, 4, 5, 0];
const BAND_TEXT: Record<HeatBand, TextKey> = {
  0: 'heatBand0',
  1: 'heatBand1',
  2: 'heatBand2',
  3: 'heatBand3',
  4: 'heatBand4',
  5: 'heatBand5',
};

// Success per chord type and scale degree across the class over its last days: a table whose cells
// carry the figures, their colour a band of the core's (the legend names each band).
export function ClassHeatMap({ core, classId, listed }: { core: PimlowCore; classId: number; listed: number }) {
  const { assignments } = useApi();
  const { t, lang } = useLanguage();
  const figures = useMemo(() => assignmentFigures(core), [core]);
  const [map, setMap] = useState<HeatMap | 'loading' | null>('loading');
  const [error, setError] = useState<Failure | null>(null);
  const latest = useRef(0);

  useEffect(() => {
    setMap('loading');
    setError(null);
  }, [classId]);
  useEffect(() => {
    const ask = ++latest.current;
    assignments.degrees(classId).then(
      (body) => ask === latest.current && setMap(core.classHeatMap(body)),
      (failure) => {
        if (ask !== latest.current) return;
        setMap(null);
        setError(failureOf(failure, 'classLoadFailed'));
      },
    );
  }, [assignments, classId, core, listed]);

  const numbers = new Intl.NumberFormat(lang);
  const days = { days: map !== null && map !== 'loading' ? numbers.format(map.days) : figures.days! };
  return (
    <section class="card card-compact" aria-labelledby="class-heat-map-title" data-testid="class-heat-map">
      <h2 id="class-heat-map-title" class="progress-card__title">
        {t('classAtAGlance')}
      </h2>
      {error && (
        <p class="form-error" role="alert">
          {failureText(error, t, { ...requestFigures(core), ...figures })}
        </p>
      )}
      {map === 'loading' ? (
        <p class="progress-muted">{t('loading')}</p>
      ) : map === null ? null : map.rows.length === 0 ? (
        <p class="progress-muted">{fillPlaceholders(t('heatMapEmpty'), days)}</p>
      ) : (
        <>
          {/* Above the table rather than its caption, which would scroll away with a wide table. */}
          <p id="class-heat-map-caption" class="heat-map__caption">
            {fillPlaceholders(t('heatMapCaption'), days)}
          </p>
          <div class="heat-map__scroll">
            <table class="heat-map" aria-labelledby="class-heat-map-caption">
              <thead>
                <tr>
                  <th scope="col">{t('modeSelection')}</th>
                  {/* Numbered like the note buttons, named by their labels: never "HighDo". */}
                  {map.notes.map((note, index) => (
                    <th scope="col" key={note}>
                      {index + 1} {core.degreeLabel(note as Degree, 'latin', 'C')}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {map.rows.map((row) => (
                  <tr key={row.mode}>
                    <th scope="row">{t(row.modeTextKey)}</th>
                    {row.cells.map((cell) => (
                      <td key={cell.note} class={`heat-cell heat-cell--${cell.band}`}>
                        {cell.successPercentage === null ? (
                          <>
                            <span aria-hidden="true">—</span>
                            <span class="visually-hidden">{t('heatBand0')}</span>
                          </>
                        ) : (
                          fillPlaceholders(t('heatCell'), {
                            percent: numbers.format(cell.successPercentage),
                            count: numbers.format(cell.exercises),
                          })
                        )}
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <ul class="heat-legend">
            {BANDS.map((band) => (
              <li key={band} class={`heat-cell heat-cell--${band}`}>
                {t(BAND_TEXT[band])}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
