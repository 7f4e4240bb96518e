// @vitest-environment happy-dom
import type { ComponentType } from 'preact';
import { cleanup, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../src/i18n';
import { lazyPage } from '../../src/screens/frame/lazyPage';

afterEach(cleanup);

const Greeting = ({ name }: { name: string }) => <h1>Hello {name}</h1>;
const show = (Page: ComponentType<{ name: string }>) =>
  render(
    <LanguageProvider>
      <Page name="ana" />
    </LanguageProvider>,
  );

describe('a page loaded when first shown', () => {
  it('is busy until its code arrives, then shows with its inputs; a later showing does not load it again', async () => {
    const load = vi.fn(() => Promise.resolve(Greeting));
    const Page = lazyPage(load);
    show(Page);
    expect(document.querySelector('[aria-busy="true"]')).not.toBeNull();
    await screen.findByRole('heading', { name: 'Hello ana' });
    cleanup();

    show(Page);
    expect(screen.getByRole('heading', { name: 'Hello ana' })).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('says so when its code cannot be had, and tries again the next time it is shown', async () => {
    const load = vi
      .fn<() => Promise<typeof Greeting>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(Greeting);
    const Page = lazyPage(load);
    show(Page);
    expect((await screen.findByRole('alert')).textContent).toBe(
      'This screen could not start. Reload the page to try again.',
    );
    cleanup();

    show(Page);
    await screen.findByRole('heading', { name: 'Hello ana' });
    expect(load).toHaveBeenCalledTimes(2);
  });
});
