import { useCoreState } from '../../core/useCore';
import type { PimlowCore } from '../../core';
import { assignmentFigures, fillPlaceholders, masteryFigures, useLanguage, type TextKey } from '../../i18n';
import '../../components/card/card.css';
import './UserManualPage.css';

const SECTIONS: [heading: TextKey, body: TextKey][] = [
  ['whyEarTraining', 'whyEarTrainingBody'],
  ['understandingNotes', 'understandingNotesBody'],
  ['intervalsTopic', 'intervalsBody'],
  ['chordsTopic', 'chordsBody'],
  ['functionalMethodTopic', 'functionalMethodBody'],
  ['melodiesTopic', 'melodiesBody'],
  ['accountsAndProgressTopic', 'accountsAndProgressBody'],
  ['masteryRulesTopic', 'masteryRulesBody'],
  ['singingTopic', 'singingBody'],
  ['midiTopic', 'midiBody'],
  ['classesTopic', 'classesBody'],
  ['assignmentsTopic', 'assignmentsBody'],
];

// These sections state the core's own figures: the mastery rule, the bounds of assignments.
const FIGURES: Partial<Record<TextKey, (core: PimlowCore) => Record<string, string>>> = {
  accountsAndProgressBody: masteryFigures,
  masteryRulesBody: masteryFigures,
  assignmentsBody: assignmentFigures,
};

export function UserManualPage() {
  const { t } = useLanguage();
  const { core, failed } = useCoreState();
  const body = (key: TextKey) => {
    const figures = FIGURES[key];
    if (!figures) return <p>{t(key)}</p>;
    if (core) return <p>{fillPlaceholders(t(key), figures(core))}</p>;
    return failed ? (
      <p class="form-error" role="alert">
        {t('coreUnavailable')}
      </p>
    ) : null;
  };
  return (
    <section class="page-column user-manual">
      <article class="card manual-text">
        <h1 class="card-title">{t('userManualTitle')}</h1>
        {SECTIONS.map(([heading, key]) => (
          <section key={heading} class="manual-section">
            <h2>{t(heading)}</h2>
            {body(key)}
          </section>
        ))}
      </article>
    </section>
  );
}
