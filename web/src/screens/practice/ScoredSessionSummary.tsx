import { useEffect, useRef } from 'preact/hooks';
import type { PimlowCore, SessionView } from '../../core';
import { fillPlaceholders, useLanguage } from '../../i18n';
import { parameterLine } from '../../components/parameterLine';

interface Props {
  core: PimlowCore;
  view: SessionView;
  onSeeResults(): void;
}

// Replaces the whole practice screen, lesson menu included, once a scored session is complete.
export function ScoredSessionSummary({ core, view, onSeeResults }: Props) {
  const { t } = useLanguage();
  const summary = view.sessionSummary!;
  const seeResults = useRef<HTMLButtonElement>(null);
  // The screen that held the focus is gone; its only way on takes it.
  useEffect(() => seeResults.current?.focus(), []);
  return (
    <div class="session-complete">
      <section class="card summary-card" aria-labelledby="session-complete-heading">
        <h1 id="session-complete-heading" class="summary-heading">
          {t('scoredSessionComplete')}
        </h1>
        <p>
          {fillPlaceholders(t('sessionSummary'), {
            count: String(summary.count),
            level: `${t('level')} ${summary.level} — ${t('lesson')} ${summary.lesson}`,
            correct: String(summary.correct),
            attempts: String(summary.attempts),
          })}
        </p>
        <p class="summary-parameters">
          {parameterLine(core, t, view.noteNomenclature, {
            key: view.key,
            mode: view.mode,
            octaves: view.octaves,
          })}
        </p>
        <div class="button-row">
          <button type="button" class="btn btn-primary" onClick={onSeeResults} ref={seeResults}>
            {t('seeResults')}
          </button>
        </div>
      </section>
    </div>
  );
}
