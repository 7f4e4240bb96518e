import { useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import { useCore } from '../../core/useCore';
import { failureOf, useFailureText, useLanguage, type Failure } from '../../i18n';
import '../../components/button/button.css';
import '../../components/field/field.css';

// A class's name; the server's core judges it, and its refusal is shown in the user's language.
export function CreateClassForm({ idPrefix, onCreated }: { idPrefix: string; onCreated(id: number): void }) {
  const { classes } = useApi();
  const { t } = useLanguage();
  const failureText = useFailureText();
  const maxLength = useCore()?.requestLimits().classNameMaxChars;
  const [name, setName] = useState('');
  const [error, setError] = useState<Failure | null>(null);
  const [busy, setBusy] = useState(false);
  const inFlight = useRef(false);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError(null);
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
  return (
    <form class="class-form" onSubmit={submit}>
      <div class="field">
        <label class="field-label" for={inputId}>
          {t('className')}
        </label>
        <input
          id={inputId}
          class="field-input"
          name="className"
          required
          maxLength={maxLength}
          autocomplete="off"
          aria-describedby={helpId}
          value={name}
          onInput={(event) => setName(event.currentTarget.value)}
        />
        <span class="field-help" id={helpId}>
          {t('classNameHelp')}
        </span>
      </div>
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
