// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../src/i18n';
import { RESTART_SERVER_EVENT, SERVER_STATE_EVENT, ServerBar } from '../../src/screens/frame/ServerBar';
import { memoryStorage } from './scriptedApi';

// What the shell's page script does when its server's state changes.
function shellSays(state: string) {
  act(() => {
    document.documentElement.dataset.pimlowServer = state;
    window.dispatchEvent(new Event(SERVER_STATE_EVENT));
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
  delete document.documentElement.dataset.pimlowServer;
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
    document.documentElement.dataset.pimlowServer = 'ended';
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
