import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { ClassList, JoinedClass } from '../../api/classes';
import { useApi } from '../../api/context';
import { ConfirmDialog } from '../../components/dialog/ConfirmDialog';
import { failureOf, fillPlaceholders, useFailureText, useLanguage, type Failure } from '../../i18n';
import { CreateClassForm } from '../class/CreateClassForm';
import '../../components/button/button.css';
import '../../components/card/card.css';
import '../../components/field/field.css';

// A joined class is said by name, so that the message follows a change of language.
type Message = { kind: 'joined'; name: string } | ({ kind: 'failed' } & Failure) | null;

// A student's side of classes: join with a code, the classes one belongs to, leave; and a way to
// start teaching one.
export function ClassesCard({ onClassCreated }: { onClassCreated(): void }) {
  const { classes } = useApi();
  const { t } = useLanguage();
  const failureText = useFailureText();
  const [list, setList] = useState<ClassList | null>(null);
  const [code, setCode] = useState('');
  const [message, setMessage] = useState<Message>(null);
  const [leaving, setLeaving] = useState<JoinedClass | null>(null);
  const inFlight = useRef(false);
  // Where the focus goes once the Leave button is gone with its class.
  const memberships = useRef<HTMLHeadingElement>(null);

  const load = useCallback(
    () =>
      classes
        .list()
        .then(setList, (failure) => setMessage({ kind: 'failed', ...failureOf(failure, 'classLoadFailed') })),
    [classes],
  );
  useEffect(() => void load(), [load]);

  const join = async (event: Event) => {
    event.preventDefault();
    if (inFlight.current) return;
    inFlight.current = true;
    setMessage(null);
    try {
      const joined = await classes.join(code);
      setCode('');
      setMessage({ kind: 'joined', name: joined?.name ?? '' });
      await load();
    } catch (failure) {
      setMessage({ kind: 'failed', ...failureOf(failure, 'classActionFailed') });
    } finally {
      inFlight.current = false;
    }
  };

  const leave = async () => {
    const target = leaving;
    setLeaving(null);
    if (!target) return;
    setMessage(null);
    try {
      // An answer without the caller's id cannot say whom to take out: that is a failure, not silence.
      if (list?.userId == null) throw new Error('');
      await classes.removeMember(target.id, list.userId);
      await load();
      memberships.current?.focus();
    } catch (failure) {
      setMessage({ kind: 'failed', ...failureOf(failure, 'classActionFailed') });
    }
  };

  return (
    <div class="card settings-classes">
      <h2 class="card-title">{t('classesTitle')}</h2>
      <form class="class-join" onSubmit={join}>
        <div class="field">
          <label class="field-label" for="join-code">
            {t('joinCode')}
          </label>
          <input
            id="join-code"
            class="field-input class-join__code"
            name="joinCode"
            required
            autocomplete="off"
            autocapitalize="characters"
            spellcheck={false}
            aria-describedby="join-code-help"
            value={code}
            onInput={(event) => setCode(event.currentTarget.value)}
          />
          <span class="field-help" id="join-code-help">
            {t('joinCodeHelp')}
          </span>
        </div>
        <button type="submit" class="btn btn-primary">
          {t('joinClass')}
        </button>
      </form>
      {message && (
        <p
          class={message.kind === 'joined' ? 'form-message' : 'form-message form-error'}
          role={message.kind === 'joined' ? 'status' : 'alert'}
        >
          {message.kind === 'joined'
            ? fillPlaceholders(t('joinedClass'), { name: message.name })
            : failureText(message)}
        </p>
      )}
      <h3 class="settings-subtitle" tabIndex={-1} ref={memberships}>
        {t('classesYouBelongTo')}
      </h3>
      {list === null ? (
        <p class="loading-line">{t('loading')}</p>
      ) : list.memberOf.length === 0 ? (
        <p class="field-help">{t('noClassesJoined')}</p>
      ) : (
        <ul class="settings-class-list">
          {list.memberOf.map((c) => (
            <li key={c.id} class="settings-class">
              <span>
                <span class="settings-class__name">{c.name}</span>
                <span class="field-help">{fillPlaceholders(t('classTeacher'), { name: c.teacher })}</span>
              </span>
              <button
                type="button"
                class="btn btn-danger"
                aria-label={fillPlaceholders(t('leaveClassNamed'), { name: c.name })}
                onClick={() => setLeaving(c)}
              >
                {t('leaveClass')}
              </button>
            </li>
          ))}
        </ul>
      )}
      <h3 class="settings-subtitle">{t('teachAClass')}</h3>
      <CreateClassForm idPrefix="settings" onCreated={onClassCreated} />
      {leaving && (
        <ConfirmDialog
          title={fillPlaceholders(t('leaveClassTitle'), { name: leaving.name })}
          message={t('leaveClassMessage')}
          confirmLabel={t('leaveClass')}
          onConfirm={() => void leave()}
          onCancel={() => setLeaving(null)}
        />
      )}
    </div>
  );
}
