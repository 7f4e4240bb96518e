import { useEffect, useState } from 'preact/hooks';
import { useLanguage } from '../../i18n';
import { askShell, followShellState, shellState } from '../../runtime/shellBridge';
import './ServerBar.css';

// The desktop shell tells whether its local server runs: "running", "ended" (it stopped unasked) or
// "restarting"; and is asked to start it again. In a browser it always runs.
function serverState(): string {
  return shellState('serverState') ?? 'running';
}

// A bar above the frame while the shell's server is not running, with the "Restart" action.
export function ServerBar() {
  const { t } = useLanguage();
  const [state, setState] = useState(serverState);

  useEffect(() => {
    const follow = () => setState(serverState());
    follow();
    return followShellState('serverState', follow);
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
          if (!restarting) askShell('restartServer');
        }}
      >
        {t('restartServer')}
      </button>
    </div>
  );
}
