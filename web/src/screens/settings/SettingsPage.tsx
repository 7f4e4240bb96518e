import { useEffect, useRef, useState } from 'preact/hooks';
import type { AccountSettings } from '../../api/account';
import { useApi } from '../../api/context';
import { loadCore, type AccountSettingRange, type Nomenclature, type PimlowCore } from '../../core';
import { useLanguage, type TextKey } from '../../i18n';
import '../../components/card.css';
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

type Message = { kind: 'saved' | 'failed'; text: string } | null;

export function SettingsPage() {
  const { account } = useApi();
  const { t } = useLanguage();
  const [core, setCore] = useState<PimlowCore | null>(null);
  const [values, setValues] = useState<FormValues | null>(null);
  const [message, setMessage] = useState<Message>(null);
  const [saving, setSaving] = useState(false);
  const saveInFlight = useRef(false);

  useEffect(() => {
    let open = true;
    const loaded = loadCore();
    const fetched = account.getSettings().then(
      (settings) => settings,
      () => null,
    );
    void Promise.all([loaded, fetched]).then(([loadedCore, settings]) => {
      if (!open) return;
      setCore(loadedCore);
      // A failed load shows the form's starting values and no message.
      setValues(formValues({ ...loadedCore.defaultAccountSettings(), ...(settings ?? {}) }));
    });
    return () => {
      open = false;
    };
  }, [account]);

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
      setMessage({ kind: 'saved', text: t('settingsSaved') });
    } catch (failure) {
      const text = failure instanceof Error ? failure.message : '';
      setMessage({ kind: 'failed', text: text || 'Failed to save settings' });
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
          <label class="field">
            <span class="field-label">{t('defaultLevel')}</span>
            <select class="field-input" name="defaultLevel" value={values.defaultLevel} onChange={set('defaultLevel')}>
              {Array.from({ length: core.levelCount }, (_, i) => i + 1).map((level) => (
                <option key={level} value={String(level)}>
                  {`${t('level')} ${level} — ${t(core.modeTextKey(core.modeForLevel(level)))}`}
                </option>
              ))}
            </select>
          </label>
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
          <label class="field">
            <span class="field-label">{t('noteNomenclature')}</span>
            <select
              class="field-input"
              name="noteNomenclature"
              value={values.noteNomenclature}
              onChange={set('noteNomenclature')}
            >
              {NOMENCLATURES.map(({ value, label }) => (
                <option key={value} value={value}>
                  {t(label)}
                </option>
              ))}
            </select>
          </label>
          {message && (
            <p class={message.kind === 'saved' ? 'form-message' : 'form-message form-error'} role="status">
              {message.text}
            </p>
          )}
          <button type="submit" class="button-primary" disabled={saving}>
            {saving ? t('saving') : t('saveSettings')}
          </button>
        </form>
      </div>
    </section>
  );
}
