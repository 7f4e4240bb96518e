import { useEffect, useRef, useState } from 'preact/hooks';
import type { AccountSettings } from '../../api/account';
import { useApi } from '../../api/context';
import type { AccountSettingRange, Nomenclature } from '../../core';
import { useCoreState } from '../../core/useCore';
import { CoreUnavailable } from '../../components/core-unavailable/CoreUnavailable';
import { SelectField } from '../../components/field/SelectField';
import { failureOf, useFailureText, useLanguage, type Failure, type TextKey } from '../../i18n';
import '../../components/button/button.css';
import '../../components/card/card.css';
import '../../components/field/field.css';
import { ClassesCard } from './ClassesCard';
import './SettingsPage.css';

const NOMENCLATURES: { value: Nomenclature; label: TextKey }[] = [
  { value: 'latin', label: 'nomenclatureLatin' },
  { value: 'latinMono', label: 'nomenclatureLatinMono' },
  { value: 'anglo', label: 'nomenclatureAnglo' },
];

// Number fields hold their text as typed, so the form's own validation sees empty fields and fractions.
interface FormValues {
  defaultLevel: string;
  iterationsPerLevel: string;
  responseTimeSeconds: string;
  noteNomenclature: Nomenclature;
}

function formValues(settings: AccountSettings): FormValues {
  return {
    defaultLevel: String(settings.defaultLevel),
    iterationsPerLevel: String(settings.iterationsPerLevel),
    responseTimeSeconds: String(settings.responseTimeSeconds),
    noteNomenclature: settings.noteNomenclature,
  };
}

// The message keeps what it says, not the words: "Settings saved!" and a refusal follow a change of
// language.
type Message = { kind: 'saved' } | ({ kind: 'failed' } & Failure) | null;

// The account's values as fetched: pending, or none after a failed load.
type Fetched = { settings: AccountSettings | null } | 'pending';

export function SettingsPage({ onClassCreated = () => undefined }: { onClassCreated?(): void } = {}) {
  const { account } = useApi();
  const { t } = useLanguage();
  const failureText = useFailureText();
  const { core, failed } = useCoreState();
  const [fetched, setFetched] = useState<Fetched>('pending');
  const [values, setValues] = useState<FormValues | null>(null);
  const [message, setMessage] = useState<Message>(null);
  const [saving, setSaving] = useState(false);
  const saveInFlight = useRef(false);

  useEffect(() => {
    let open = true;
    account.getSettings().then(
      (settings) => open && setFetched({ settings }),
      () => open && setFetched({ settings: null }),
    );
    return () => {
      open = false;
    };
  }, [account]);

  // The form starts once both have arrived; a failed load shows the starting values and no message.
  useEffect(() => {
    if (core && fetched !== 'pending' && !values) {
      setValues(formValues({ ...core.defaultAccountSettings(), ...(fetched.settings ?? {}) }));
    }
  }, [core, fetched, values]);

  if (failed) return <CoreUnavailable />;
  if (!core || !values) {
    return (
      <section class="page-column settings-page">
        <p class="loading-line">{t('loadingSettings')}</p>
      </section>
    );
  }

  const range = (name: AccountSettingRange['name']) => {
    const found = core.accountSettingRanges().find((r) => r.name === name);
    return { min: found?.min, max: found?.max };
  };
  const set = (field: keyof FormValues) => (event: { currentTarget: HTMLInputElement | HTMLSelectElement }) =>
    setValues({ ...values, [field]: event.currentTarget.value });

  const submit = async (event: Event) => {
    event.preventDefault();
    if (saveInFlight.current) return;
    saveInFlight.current = true;
    setMessage(null);
    setSaving(true);
    try {
      await account.putSettings({
        defaultLevel: Number(values.defaultLevel),
        iterationsPerLevel: Number(values.iterationsPerLevel),
        responseTimeSeconds: Number(values.responseTimeSeconds),
        noteNomenclature: values.noteNomenclature,
      });
      setMessage({ kind: 'saved' });
    } catch (failure) {
      setMessage({ kind: 'failed', ...failureOf(failure, 'somethingWentWrong') });
    } finally {
      saveInFlight.current = false;
      setSaving(false);
    }
  };

  return (
    <section class="page-column settings-page">
      <div class="card">
        <h1 class="card-title">{t('settings')}</h1>
        <form class="settings-form" onSubmit={submit}>
          <SelectField
            id="settings-default-level"
            label={t('defaultLevel')}
            value={values.defaultLevel}
            options={Array.from({ length: core.levelCount }, (_, i) => i + 1).map((level) => ({
              value: String(level),
              label: `${t('level')} ${level} — ${t(core.modeTextKey(core.modeForLevel(level)))}`,
            }))}
            onChange={(defaultLevel) => setValues({ ...values, defaultLevel })}
          />
          <label class="field">
            <span class="field-label">{t('iterationsPerLevel')}</span>
            <input
              class="field-input"
              type="number"
              name="iterationsPerLevel"
              required
              step={1}
              {...range('iterationsPerLevel')}
              value={values.iterationsPerLevel}
              onInput={set('iterationsPerLevel')}
            />
            <span class="field-help">{t('iterationsHelp')}</span>
          </label>
          <label class="field">
            <span class="field-label">{t('responseTime')}</span>
            <input
              class="field-input"
              type="number"
              name="responseTimeSeconds"
              required
              step={1}
              {...range('responseTimeSeconds')}
              value={values.responseTimeSeconds}
              onInput={set('responseTimeSeconds')}
            />
            <span class="field-help">{t('responseTimeHelp')}</span>
          </label>
          <SelectField
            id="settings-nomenclature"
            label={t('noteNomenclature')}
            value={values.noteNomenclature}
            options={NOMENCLATURES.map(({ value, label }) => ({ value, label: t(label) }))}
            onChange={(noteNomenclature) =>
              setValues({ ...values, noteNomenclature: noteNomenclature as Nomenclature })
            }
          />
          {message && (
            <p class={message.kind === 'saved' ? 'form-message' : 'form-message form-error'} role="status">
              {message.kind === 'saved' ? t('settingsSaved') : failureText(message)}
            </p>
          )}
          <button type="submit" class="btn btn-primary" disabled={saving}>
            {saving ? t('saving') : t('saveSettings')}
          </button>
        </form>
      </div>
      <ClassesCard onClassCreated={onClassCreated} />
    </section>
  );
}
