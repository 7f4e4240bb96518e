import { useLanguage, type TextKey } from '../../i18n';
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

export function UserManualPage() {
  const { t } = useLanguage();
  return (
    <section class="page-column user-manual">
      <article class="card manual-text">
        <h1 class="card-title">{t('userManualTitle')}</h1>
        {SECTIONS.map(([heading, body]) => (
          <section key={heading} class="manual-section">
            <h2>{t(heading)}</h2>
            <p>{t(body)}</p>
          </section>
        ))}
      </article>
    </section>
  );
}
