// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../src/i18n';
import { bridgeNames } from '../../src/runtime/shellBridge';
import { ServerBar } from '../../src/screens/frame/ServerBar';
import { memoryStorage } from './scriptedApi';

const { attribute, event } = bridgeNames.states.serverState;
const RESTART_SERVER_EVENT = bridgeNames.requests.restartServer;

// What the shell's page script does when its server's state changes.
function shellSays(state: string) {
  act(() => {
    document.documentElement.dataset[attribute] = state;
    window.dispatchEvent(new Event(event));
  });
}

function renderBar(lang = 'en') {
  render(
    <LanguageProvider storage={memoryStorage({ 'ear-training-ui-lang': lang }).storage}>
      <ServerBar />
    </LanguageProvider>,
  );
}

afterEach(() => {
  cleanup();
  delete document.documentElement.dataset[attribute];
});

describe('the server bar', () => {
  it('stays away in a browser, where no shell tells anything, and while the server runs', () => {
    renderBar();
    expect(screen.queryByRole('alert')).toBeNull();
    shellSays('running');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('tells that the server stopped and restarts it only when asked, once', () => {
    const asked = vi.fn();
    window.addEventListener(RESTART_SERVER_EVENT, asked);
    renderBar();
    shellSays('ended');
    expect(screen.getByRole('alert').textContent).toContain('The local server has stopped');
    expect(asked).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Restart' }));
    expect(asked).toHaveBeenCalledTimes(1);
    shellSays('restarting');
    expect(screen.getByRole('alert').textContent).toContain('Restarting the local server');
    const button = screen.getByRole('button', { name: 'Restart' });
    expect(button.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(button);
    expect(asked).toHaveBeenCalledTimes(1);

    shellSays('running');
    expect(screen.queryByRole('alert')).toBeNull();
    window.removeEventListener(RESTART_SERVER_EVENT, asked);
  });

  it('shows a state the shell set before the page was drawn', () => {
    document.documentElement.dataset[attribute] = 'ended';
    renderBar();
    expect(screen.getByRole('alert')).toBeTruthy();
  });

  it.each([
    ['it', 'Il server locale si è fermato', 'Riavvia'],
    ['pt', 'O servidor local parou', 'Reiniciar'],
  ])('speaks the interface language (%s)', (lang, text, action) => {
    renderBar(lang);
    shellSays('ended');
    expect(screen.getByRole('alert').textContent).toContain(text);
    expect(screen.getByRole('button', { name: action })).toBeTruthy();
  });
});
