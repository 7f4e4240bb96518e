import { useCallback, useEffect, useState } from 'preact/hooks';
import type { AccountApi } from './account';
import { useApi } from './context';

export interface SessionState {
  loggedIn: boolean;
  username: string | null;
  checked: boolean;
}

export interface Session extends SessionState {
  refresh(): Promise<void>;
  // Resolves true once the server has signed the user out; a failure changes nothing.
  logout(): Promise<boolean>;
}

const signedOut = { loggedIn: false, username: null };

export async function querySessionState(api: AccountApi): Promise<Omit<SessionState, 'checked'>> {
  try {
    const answer = await api.querySession();
    const username = typeof answer?.username === 'string' && answer.username !== '' ? answer.username : null;
    return { loggedIn: answer?.loggedIn === true, username };
  } catch {
    return signedOut;
  }
}

// Queried once at start and again only by `refresh`.
export function useSession(api: AccountApi): Session {
  const [state, setState] = useState<SessionState>({ ...signedOut, checked: false });

  const refresh = useCallback(async () => {
    const next = await querySessionState(api);
    setState({ ...next, checked: true });
  }, [api]);

  const logout = useCallback(async () => {
    try {
      await api.logout();
    } catch {
      return false;
    }
    setState((current) => ({ ...current, ...signedOut }));
    return true;
  }, [api]);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  // Results kept for an account are sent again only while the session is that account's.
  const { results } = useApi();
  const account = state.checked && state.loggedIn ? state.username : null;
  useEffect(() => {
    if (state.checked) results.signedInAs?.(account);
  }, [results, state.checked, account]);
  // The server's session became another account's (a sign-in in another window): show whose it is.
  useEffect(() => results.whenOtherAccount?.(() => void refresh()), [results, refresh]);

  return { ...state, refresh, logout };
}
