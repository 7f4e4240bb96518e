// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, expect, it, vi } from 'vitest';
import { ApiProvider, useApi } from '../../src/api/context';
import { useSession } from '../../src/api/session';
import { scriptedApi } from '../frame/scriptedApi';

afterEach(cleanup);

function SessionProbe() {
  const session = useSession(useApi().account);
  return (
    <button type="button" onClick={() => void session.logout()}>
      {session.checked ? (session.username ?? 'nobody') : 'unchecked'}
    </button>
  );
}

// The results client learns from the session state whose kept results it may send: the signed-in
// account once the session is known, nobody after a sign-out or a failed query.
it.each([
  ['signed in, then out', { loggedIn: true, username: 'ada' }, ['ada', null]],
  ['signed in without a name', { loggedIn: true }, [null]],
  ['signed out', { loggedIn: false }, [null]],
])('tells the results client who is signed in: %s', async (_, answer, expected) => {
  const { api } = scriptedApi({ session: () => Promise.resolve(answer) });
  const signedInAs = vi.fn();
  api.results.signedInAs = signedInAs;
  render(
    <ApiProvider api={api}>
      <SessionProbe />
    </ApiProvider>,
  );
  const button = await screen.findByRole('button', { name: /ada|nobody/ });
  await waitFor(() => expect(signedInAs.mock.calls).toEqual([[expected[0]]]));
  fireEvent.click(button);
  await waitFor(() => expect(signedInAs.mock.calls.map(([account]) => account)).toEqual(expected));
});
