import { useEffect, useState } from 'preact/hooks';
import { useLanguage } from '../../i18n';
import './ServerBar.css';

// The desktop shell tells the page about its local server through the document: the root element's
// data-pimlow-server attribute ("running", "ended", "restarting") and an event at each change. A
// "pimlow-restart-server" event asks it to start the server again. In a browser none of this exists.
export const SERVER_STATE_EVENT = 'pimlow-server-state';
export const RESTART_SERVER_EVENT = 'pimlow-restart-server';

function serverState(): string {
  return document.documentElement.dataset.pimlowServer ?? 'running';
}

// A bar above the frame while the shell's server is not running, with the "Restart" action.
export function ServerBar() {
  const { t } = useLanguage();
  const [state, setState] = useState(serverState);

  useEffect(() => {
    const follow = () => setState(serverState());
    follow();
    window.addEventListener(SERVER_STATE_EVENT, follow);
    return () => window.removeEventListener(SERVER_STATE_EVENT, follow);
  }, []);

  if (state !== 'ended' && state !== 'restarting') return null;
  const restarting = state === 'restarting';
  return (
    <div class="server-bar" role="alert">
      <p class="server-bar-text">{t(restarting ? 'serverRestarting' : 'serverStopped')}</p>
      <button
        type="button"
        class="btn server-bar-button"
        aria-disabled={restarting}
        onClick={() => {
          if (!restarting) window.dispatchEvent(new Event(RESTART_SERVER_EVENT));
        }}
      >
        {t('restartServer')}
      </button>
    </div>
  );
}
