import { useCoreState } from '../../core/useCore';
import { fillPlaceholders, masteryFigures, useLanguage, type TextKey } from '../../i18n';
import '../../components/card/card.css';
import './UserManualPage.css';

const SECTIONS: [heading: TextKey, body: TextKey][] = [
  ['whyEarTraining', 'whyEarTrainingBody'],
  ['understandingNotes', 'understandingNotesBody'],
  ['intervalsTopic', 'intervalsBody'],
  ['chordsTopic', 'chordsBody'],
  ['functionalMethodTopic', 'functionalMethodBody'],
  ['accountsAndProgressTopic', 'accountsAndProgressBody'],
  ['masteryRulesTopic', 'masteryRulesBody'],
  ['singingTopic', 'singingBody'],
  ['midiTopic', 'midiBody'],
  ['classesTopic', 'classesBody'],
];

// These sections state the mastery rule with the core's own figures.
const STATES_MASTERY_RULE = new Set<TextKey>(['accountsAndProgressBody', 'masteryRulesBody']);

export function UserManualPage() {
  const { t } = useLanguage();
  const { core, failed } = useCoreState();
  const body = (key: TextKey) => {
    if (!STATES_MASTERY_RULE.has(key)) return <p>{t(key)}</p>;
    if (core) return <p>{fillPlaceholders(t(key), masteryFigures(core))}</p>;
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
