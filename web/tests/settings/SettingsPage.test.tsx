// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AccountSettings } from '../../src/api/account';
import { ApiProvider } from '../../src/api/context';
import { RequestError } from '../../src/api/request';
import { LanguageProvider } from '../../src/i18n';
import { SettingsPage } from '../../src/screens/settings';
import { coreUnderNode } from '../loadCore';
import { memoryStorage, scriptedApi } from '../frame/scriptedApi';
import { LanguageSwitch } from '../screens/renderWithLanguage';

// The real core, loaded the way Node can, unless a test makes it fail.
const coreLoad = vi.hoisted(() => ({ fails: false }));
vi.mock('../../src/core', async (original) => ({
  ...(await original<object>()),
  loadCore: () => (coreLoad.fails ? Promise.reject(new Error('no WebAssembly')) : coreUnderNode()),
}));

const stored: AccountSettings = {
  defaultLevel: 4,
  iterationsPerLevel: 20,
  responseTimeSeconds: 30,
  noteNomenclature: 'latinMono',
};

function renderPage(script: Parameters<typeof scriptedApi>[0]) {
  const { api, account } = scriptedApi({ settings: () => Promise.resolve(stored), ...script });
  render(
    <ApiProvider api={api}>
      <LanguageProvider storage={memoryStorage().storage}>
        <LanguageSwitch />
        <SettingsPage />
      </LanguageProvider>
    </ApiProvider>,
  );
  return account;
}

const input = (label: string) => screen.getByLabelText(label, { exact: false }) as HTMLInputElement;
const save = () => fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));

afterEach(() => {
  cleanup();
  coreLoad.fails = false;
});

describe('settings page', () => {
  it('shows the loading line, then the account’s values with level names', async () => {
    renderPage({});
    expect(screen.getByText('Loading settings…')).toBeTruthy();
    await screen.findByRole('heading', { name: 'Settings' });
    expect((input('Default Level') as unknown as HTMLSelectElement).value).toBe('4');
    expect(screen.getByRole('option', { name: 'Level 4 — Diminished' })).toBeTruthy();
    expect(screen.getByRole('option', { name: 'Level 5 — Augmented' })).toBeTruthy();
    expect(input('Iterations per Level').value).toBe('20');
    expect(input('Response Time').value).toBe('30');
    expect((input('Note Nomenclature') as unknown as HTMLSelectElement).value).toBe('latinMono');
  });

  it('after a failed load shows the starting values and no message', async () => {
    renderPage({ settings: () => Promise.reject(new Error('Not logged in')) });
    await screen.findByRole('heading', { name: 'Settings' });
    expect(input('Iterations per Level').value).toBe('10');
    expect(input('Response Time').value).toBe('10');
    expect((input('Default Level') as unknown as HTMLSelectElement).value).toBe('1');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    ['the core cannot load', () => (coreLoad.fails = true), () => Promise.resolve(stored)],
    ['the core cannot load and the settings fail', () => (coreLoad.fails = true), () => Promise.reject(new Error(''))],
  ])('says so when %s, instead of loading for ever', async (_case, arrange, settings) => {
    arrange();
    renderPage({ settings });
    expect(await screen.findByRole('alert')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('This screen could not start. Reload the page to try again.');
    expect(screen.queryByText('Loading settings…')).toBeNull();
  });

  it.each([
    ['Iterations per Level', '0'],
    ['Iterations per Level', '101'],
    ['Iterations per Level', '2.5'],
    ['Iterations per Level', ''],
    ['Response Time', '2'],
    ['Response Time', '121'],
  ])('refuses %s = %j: the form marks the field and nothing is sent', async (label, value) => {
    const account = renderPage({});
    await screen.findByRole('heading', { name: 'Settings' });
    fireEvent.input(input(label), { target: { value } });
    expect(input(label).checkValidity()).toBe(false);
    save();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(account.putSettings).not.toHaveBeenCalled();
  });

  it('sends the four values and shows "Settings saved!"', async () => {
    const account = renderPage({});
    await screen.findByRole('heading', { name: 'Settings' });
    fireEvent.input(input('Iterations per Level'), { target: { value: '100' } });
    fireEvent.input(input('Response Time'), { target: { value: '3' } });
    save();
    expect(await screen.findByText('Settings saved!')).toBeTruthy();
    // The message follows a change of language, like every other text on screen.
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    expect(screen.getByRole('status').textContent).toBe('Impostazioni salvate!');
    expect(account.putSettings).toHaveBeenCalledWith({
      defaultLevel: 4,
      iterationsPerLevel: 100,
      responseTimeSeconds: 3,
      noteNomenclature: 'latinMono',
    });
  });

  it.each([
    [
      'the server’s refusal through its code',
      new RequestError('The database is busy. Try again in a moment.', 503, {
        serverText: 'The database is busy. Try again in a moment.',
        code: 'serverErrorDatabaseBusy',
      }),
      'The database is busy. Try again in a moment.',
    ],
    [
      'the server’s words without a code',
      new RequestError('Database is busy', 503, { serverText: 'Database is busy' }),
      'Database is busy',
    ],
    ['the status of a refusal without words', new RequestError('Request failed (500)', 500), 'Request failed (500)'],
    ['a text of the catalogue for any other failure', new Error('boom'), 'Something went wrong'],
  ])('a failed save shows %s and keeps the values', async (_case, failure, shown) => {
    renderPage({ putSettings: () => Promise.reject(failure) });
    await screen.findByRole('heading', { name: 'Settings' });
    fireEvent.input(input('Iterations per Level'), { target: { value: '42' } });
    save();
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(input('Iterations per Level').value).toBe('42');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Save Settings' })).toBeTruthy());
  });

  it('a class that cannot be joined says so in the language shown, and a switch asks the server nothing', async () => {
    const { api, classes } = scriptedApi({ settings: () => Promise.resolve(stored) });
    classes.join.mockImplementation(() => Promise.reject(new Error('')));
    render(
      <ApiProvider api={api}>
        <LanguageProvider storage={memoryStorage().storage}>
          <LanguageSwitch />
          <SettingsPage />
        </LanguageProvider>
      </ApiProvider>,
    );
    await screen.findByRole('heading', { name: 'Settings' });
    fireEvent.input(input('Join code'), { target: { value: 'ABCD2345' } });
    fireEvent.click(screen.getByRole('button', { name: 'Join class' }));
    expect((await screen.findByText('That did not work. Try again in a moment.')).getAttribute('role')).toBe('alert');
    const asked = classes.list.mock.calls.length;
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    expect(screen.getByText('Non è riuscito. Riprova tra poco.')).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(classes.list).toHaveBeenCalledTimes(asked);
  });
});
