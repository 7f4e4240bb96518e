// @vitest-environment happy-dom
import { cleanup, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PimlowCore } from '../../src/core';
import { UserManualPage } from '../../src/screens/manual';
import { coreUnderNode } from '../loadCore';
import { renderWithLanguage } from './renderWithLanguage';

// The real core, unless a test makes it fail or gives it another mastery rule.
const coreLoad = vi.hoisted(() => ({ fails: false, rule: null as null | ReturnType<PimlowCore['masteryRule']> }));
vi.mock('../../src/core', async (original) => ({
  ...(await original<object>()),
  loadCore: async () => {
    if (coreLoad.fails) throw new Error('no WebAssembly');
    const core = await coreUnderNode();
    const rule = coreLoad.rule;
    return rule ? Object.assign(Object.create(core) as PimlowCore, { masteryRule: () => rule }) : core;
  },
}));

afterEach(() => {
  cleanup();
  coreLoad.fails = false;
  coreLoad.rule = null;
});

async function sectionText(heading: string) {
  const section = (await screen.findByRole('heading', { name: heading })).parentElement!;
  await waitFor(() => expect(section.querySelector('p')).not.toBeNull());
  return section.querySelector('p')!.textContent!;
}

describe('the user manual', () => {
  it('states the mastery rule the core applies, not a copy of it', async () => {
    coreLoad.rule = {
      masteredPercentage: 90,
      runs: [
        { exercises: 8, maxErrors: 0 },
        { exercises: 12, maxErrors: 1 },
        { exercises: 16, maxErrors: 3 },
      ],
    };
    renderWithLanguage(<UserManualPage />);
    const rules = await sectionText('How Lesson Mastery Is Calculated');
    for (const figure of [
      'reaches 90% or better',
      '8 exercises in a row',
      'last 12 exercises with at most 1',
      'last 16 exercises with at most 3',
    ])
      expect(rules).toContain(figure);
    expect(await sectionText('Accounts & Progress')).toContain('score 90% or better');
  });

  it.each([
    ['en', 'How Lesson Mastery Is Calculated'],
    ['it', 'Come si stabilisce se una lezione è superata'],
    ['pt', 'Como é calculado o domínio de uma lição'],
  ] as const)('fills every figure in %s', async (lang, heading) => {
    renderWithLanguage(<UserManualPage />, lang);
    expect(await sectionText(heading)).toContain('95%');
    expect(document.body.textContent).not.toMatch(/\{\w+\}/);
  });

  it('keeps every other section when the core cannot load, and says so where the rule would be', async () => {
    coreLoad.fails = true;
    renderWithLanguage(<UserManualPage />);
    const alerts = await screen.findAllByRole('alert');
    // The mastery rule twice, the bound of a class's assignments once.
    expect(alerts.map((alert) => alert.textContent)).toEqual([
      expect.stringContaining('could not start'),
      expect.stringContaining('could not start'),
      expect.stringContaining('could not start'),
    ]);
    expect(screen.getAllByRole('heading', { level: 2 }).length).toBeGreaterThan(5);
    expect(document.body.textContent).not.toMatch(/\{\w+\}/);
  });
});
