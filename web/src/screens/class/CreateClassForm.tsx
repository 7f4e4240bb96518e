import { useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import { useCoreState } from '../../core/useCore';
import { failureOf, fillPlaceholders, useFailureText, useLanguage, type Failure } from '../../i18n';
import '../../components/button/button.css';
import '../../components/field/field.css';

// A class's name. Its length and characters are judged by the core, as the server judges them (a
// field's maxLength would count UTF-16 units, not characters); what else the server refuses is
// shown in the user's language.
export function CreateClassForm({ idPrefix, onCreated }: { idPrefix: string; onCreated(id: number): void }) {
  const { classes } = useApi();
  const { core } = useCoreState();
  const { t } = useLanguage();
  const failureText = useFailureText();
  const [name, setName] = useState('');
  const [error, setError] = useState<Failure | null>(null);
  const [outsideRule, setOutsideRule] = useState(false);
  const [busy, setBusy] = useState(false);
  const inFlight = useRef(false);
  const input = useRef<HTMLInputElement>(null);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    setError(null);
    if (core && !core.classNameFits(name)) {
      setOutsideRule(true);
      input.current?.focus();
      return;
    }
    setOutsideRule(false);
    inFlight.current = true;
    setBusy(true);
    try {
      const created = await classes.create(name);
      setName('');
      if (created) onCreated(created.id);
    } catch (failure) {
      setError(failureOf(failure, 'classActionFailed'));
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  const inputId = `${idPrefix}-class-name`;
  const helpId = `${inputId}-help`;
  const ruleId = `${inputId}-rule`;
  const max = { max: core ? String(core.requestLimits().classNameMaxChars) : '' };
  return (
    <form class="class-form" onSubmit={submit}>
      <div class="field">
        <label class="field-label" for={inputId}>
          {t('className')}
        </label>
        <input
          ref={input}
          id={inputId}
          class="field-input"
          name="className"
          required
          autocomplete="off"
          aria-describedby={outsideRule ? `${ruleId} ${helpId}` : helpId}
          aria-invalid={outsideRule ? 'true' : undefined}
          value={name}
          onInput={(event) => {
            const typed = event.currentTarget.value;
            setName(typed);
            // Once shown, the rule's line goes as soon as the name keeps it.
            if (outsideRule && core?.classNameFits(typed)) setOutsideRule(false);
          }}
        />
        <span class="field-help" id={helpId}>
          {core ? fillPlaceholders(t('classNameHelp'), max) : ''}
        </span>
      </div>
      {outsideRule && (
        <p class="form-error" id={ruleId} role="alert">
          {fillPlaceholders(t('classNameRule'), max)}
        </p>
      )}
      {error && (
        <p class="form-error" role="alert">
          {failureText(error)}
        </p>
      )}
      <button type="submit" class="btn btn-primary" disabled={busy}>
        {t('createClass')}
      </button>
    </form>
  );
}
