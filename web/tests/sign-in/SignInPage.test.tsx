// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { accountApi } from '../../src/api/account';
import { request, RequestError } from '../../src/api/request';
import { ApiProvider, type Api } from '../../src/api/context';
import { LanguageProvider } from '../../src/i18n';
import { SignInPage } from '../../src/screens/sign-in';
import { memoryStorage, scriptedApi } from '../frame/scriptedApi';
import { LanguageSwitch } from '../screens/renderWithLanguage';

function renderPage(api: Api, onAuthed = vi.fn()) {
  render(
    <ApiProvider api={api}>
      <LanguageProvider storage={memoryStorage().storage}>
        <LanguageSwitch />
        <SignInPage onAuthed={onAuthed} />
      </LanguageProvider>
    </ApiProvider>,
  );
  return onAuthed;
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;

function fill(username: string, password: string) {
  fireEvent.input(field('Username'), { target: { value: username } });
  fireEvent.input(field('Password'), { target: { value: password } });
}

afterEach(cleanup);

describe('sign-in page', () => {
  it('opens in "login" mode with the focus on the user name', () => {
    renderPage(scriptedApi({}).api);
    expect(screen.getByRole('heading', { name: 'Log In' })).toBeTruthy();
    expect(document.activeElement).toBe(field('Username'));
    expect(field('Username').required && field('Password').required).toBe(true);
    expect(field('Password').type).toBe('password');
  });

  it('sends one request however fast the clicks, busy until it ends, then calls onAuthed', async () => {
    let finish!: (value: unknown) => void;
    const { api, account } = scriptedApi({ login: () => new Promise((resolve) => (finish = resolve)) });
    const onAuthed = renderPage(api);
    fill(' ana ', 'secret');
    const submit = screen.getByRole('button', { name: 'Log In' });
    fireEvent.click(submit);
    fireEvent.click(submit);
    fireEvent.submit(submit.closest('form')!);
    expect(account.login).toHaveBeenCalledTimes(1);
    // Sent exactly as typed: no trimming.
    expect(account.login).toHaveBeenCalledWith(' ana ', 'secret');
    const busy = await screen.findByRole('button', { name: 'Please wait…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await act(() => finish({}));
    await waitFor(() => expect(onAuthed).toHaveBeenCalledTimes(1));
    await screen.findByRole('button', { name: 'Log In' });
    expect(account.login).toHaveBeenCalledTimes(1);
  });

  it('shows the server’s refusal in the language of the moment; switching modes clears it and keeps the typed values', async () => {
    const { api, account } = scriptedApi({
      login: () =>
        Promise.reject(
          new RequestError('Invalid username or password', 401, {
            serverText: 'Invalid username or password',
            code: 'serverErrorInvalidCredentials',
          }),
        ),
    });
    const onAuthed = renderPage(api);
    fill('ana', 'wrong');
    fireEvent.click(screen.getByRole('button', { name: 'Log In' }));
    await screen.findByText('Invalid username or password');
    expect(onAuthed).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    expect(screen.getByRole('alert').textContent).toBe('Nome utente o password non validi.');
    fireEvent.click(screen.getByRole('button', { name: 'switch to en' }));

    fireEvent.click(screen.getByRole('button', { name: 'Register' }));
    expect(screen.getByRole('heading', { name: 'Create an Account' })).toBeTruthy();
    expect(screen.queryByText('Invalid username or password')).toBeNull();
    expect(field('Username').value).toBe('ana');
    expect(field('Password').value).toBe('wrong');

    fireEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    await waitFor(() => expect(onAuthed).toHaveBeenCalledTimes(1));
    expect(account.register).toHaveBeenCalledWith('ana', 'wrong');
    expect(screen.getByText('Already have an account?', { exact: false })).toBeTruthy();
  });

  it('a failure without a message shows "Something went wrong"', async () => {
    renderPage(scriptedApi({ login: () => Promise.reject(new Error('')) }).api);
    fill('ana', 'pw');
    fireEvent.click(screen.getByRole('button', { name: 'Log In' }));
    await screen.findByText('Something went wrong');
    // The message follows a change of language, like every other text on screen.
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    expect(screen.getByRole('alert').textContent).toBe('Qualcosa è andato storto');
  });
});

// The real request operation against a real HTTP server on a loopback port.
describe('sign-in page over HTTP', () => {
  let server: Server;
  let base: string;
  const answers: Record<string, { status: number; body: string }> = {
    '/api/auth/login': { status: 200, body: '' },
    '/api/auth/register': { status: 409, body: '{"error":"Username already taken"}' },
    '/api/auth/register?coded': {
      status: 400,
      body: '{"error":"Password must be at least 8 characters","code":"serverErrorPasswordShort"}',
    },
    '/api/auth/register?unknown': { status: 400, body: '{"error":"Something new","code":"serverErrorFromLater"}' },
    '/api/auth/register?silent': { status: 502, body: '<html></html>' },
  };

  beforeAll(async () => {
    server = createServer((req, res) => {
      // happy-dom's page has an origin of its own, so the browser's cross-origin rules apply.
      const preflight = req.method === 'OPTIONS';
      const answer = preflight ? { status: 204, body: '' } : (answers[req.url ?? ''] ?? { status: 404, body: '{}' });
      res.writeHead(answer.status, {
        'Content-Type': 'application/json',
        'Access-Control-Allow-Origin': req.headers.origin ?? '*',
        'Access-Control-Allow-Credentials': 'true',
        'Access-Control-Allow-Headers': 'Content-Type',
        'Access-Control-Allow-Methods': 'GET, POST, PUT',
      });
      res.end(answer.body);
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  const httpApi = (): Api => ({ ...scriptedApi({}).api, account: accountApi(base) });

  it('an empty 2xx body fails in the page’s own words, not the JSON parser’s English', async () => {
    const onAuthed = renderPage(httpApi());
    fill('ana', 'pw');
    fireEvent.click(screen.getByRole('button', { name: 'Log In' }));
    const line = await screen.findByRole('alert');
    expect(line.textContent).toBe('Something went wrong');
    expect(onAuthed).not.toHaveBeenCalled();
  });

  // A known code is said through the catalogue with the core's own figures; an unknown one (a newer
  // server) in the server's words; a refusal without words by its status; nothing at all reached: so.
  it.each([
    ['?coded', 'La password deve avere almeno 8 caratteri.'],
    ['?unknown', 'Something new'],
    ['?silent', 'Richiesta non riuscita (502)'],
    ['unreachable', 'Non è stato possibile raggiungere il server. Riprova tra poco.'],
  ])('a refusal %s is shown in Italian where it can be', async (which, shown) => {
    const origin = which === 'unreachable' ? 'http://127.0.0.1:9' : base;
    const api: Api = {
      ...scriptedApi({}).api,
      account: {
        ...accountApi(base),
        register: () =>
          request(`/api/auth/register${which === 'unreachable' ? '' : which}`, { method: 'POST', body: {} }, origin),
      },
    };
    renderPage(api);
    fireEvent.click(screen.getByRole('button', { name: 'Register' }));
    fill('ana', 'pw');
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    fireEvent.click(screen.getByRole('button', { name: 'Crea account' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(shown), { timeout: 3000 });
  });

  it('shows the server’s error text unchanged', async () => {
    renderPage(httpApi());
    fireEvent.click(screen.getByRole('button', { name: 'Register' }));
    fill('ana', 'pw');
    fireEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Username already taken');
  });
});
