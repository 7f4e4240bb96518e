import { useEffect, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import { failureOf, useFailureText, useLanguage, type Failure } from '../../i18n';
import '../../components/button/button.css';
import '../../components/card/card.css';
import '../../components/field/field.css';
import './SignInPage.css';

export interface SignInPageProps {
  onAuthed(): void;
}

type FormMode = 'login' | 'register';

export function SignInPage({ onAuthed }: SignInPageProps) {
  const { account } = useApi();
  const { t } = useLanguage();
  const failureText = useFailureText();
  const [mode, setMode] = useState<FormMode>('login');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  // Kept as it came, so that its text follows a change of language.
  const [error, setError] = useState<Failure | null>(null);
  const [busy, setBusy] = useState(false);
  // Two clicks can land before the disabled button is drawn: the ref refuses the second at once.
  const inFlight = useRef(false);
  const usernameField = useRef<HTMLInputElement>(null);

  useEffect(() => usernameField.current?.focus(), []);

  const submit = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    inFlight.current = true;
    setError(null);
    setBusy(true);
    try {
      await (mode === 'register' ? account.register(username, password) : account.login(username, password));
      onAuthed();
    } catch (failure) {
      setError(failureOf(failure, 'somethingWentWrong'));
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  };

  const switchTo = (next: FormMode) => {
    setMode(next);
    setError(null);
  };

  const title = mode === 'login' ? t('logIn') : t('createAccount');
  return (
    <section class="page-column sign-in">
      <div class="card">
        <h1 class="card-title">{title}</h1>
        <form class="sign-in-form" onSubmit={submit}>
          <label class="field">
            <span class="field-label">{t('username')}</span>
            <input
              ref={usernameField}
              class="field-input"
              type="text"
              name="username"
              autoComplete="username"
              required
              value={username}
              onInput={(e) => setUsername(e.currentTarget.value)}
            />
          </label>
          <label class="field">
            <span class="field-label">{t('password')}</span>
            <input
              class="field-input"
              type="password"
              name="password"
              autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
              required
              value={password}
              onInput={(e) => setPassword(e.currentTarget.value)}
            />
          </label>
          {error !== null && (
            <p class="form-error" role="alert">
              {failureText(error)}
            </p>
          )}
          <button type="submit" class="btn btn-primary" disabled={busy}>
            {busy ? t('pleaseWait') : mode === 'login' ? t('logIn') : t('createAccountButton')}
          </button>
        </form>
        <p class="sign-in-switch">
          {mode === 'login' ? t('noAccountYet') : t('alreadyHaveAccount')}{' '}
          <button
            type="button"
            class="btn btn-link btn-link-underlined"
            onClick={() => switchTo(mode === 'login' ? 'register' : 'login')}
          >
            {mode === 'login' ? t('register') : t('logIn')}
          </button>
        </p>
      </div>
    </section>
  );
}
