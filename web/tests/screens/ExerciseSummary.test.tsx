// @vitest-environment happy-dom
import { cleanup, fireEvent, screen } from '@testing-library/preact';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadCore, type Degree, type PimlowCore } from '../../src/core';
import { ExerciseSummary, type ExerciseSummaryProps } from '../../src/screens/summary';
import { renderWithLanguage } from './renderWithLanguage';

let core: PimlowCore;
beforeAll(async () => {
  core = await loadCore();
});
afterEach(cleanup);

function renderSummary(overrides: Partial<ExerciseSummaryProps>) {
  const calls = {
    onReturn: vi.fn(),
    onGoToProgress: vi.fn(),
    onPracticeMistakes: vi.fn<(notes: Degree[]) => void>(),
    onReturnToLesson: vi.fn(),
  };
  renderWithLanguage(
    <ExerciseSummary
      exercises={0}
      attempts={0}
      trainingParameters={{ ...core.loadSettingsRecord(null), key: 'C', mode: 'major', octaves: 1 }}
      mistakes={{}}
      isPracticeSession={false}
      noteNomenclature="latin"
      loggedIn={true}
      {...calls}
      {...overrides}
    />,
  );
  return calls;
}

const buttonNames = () => screen.getAllByRole('button').map((b) => b.textContent);

describe('success rate', () => {
  it.each([
    { exercises: 8, attempts: 12, rate: '67%', verdict: /Keep practicing!/ },
    { exercises: 1, attempts: 8, rate: '13%', verdict: /Keep practicing!/ },
    { exercises: 0, attempts: 0, rate: '0%', verdict: /Keep practicing!/ },
    { exercises: 5, attempts: 5, rate: '100%', verdict: /Perfect score!/ },
  ])('$exercises of $attempts', async ({ exercises, attempts, rate, verdict }) => {
    renderSummary({ exercises, attempts });
    expect((await screen.findByTestId('success-rate')).textContent).toBe(rate);
    expect(screen.getByText(verdict)).toBeTruthy();
  });
});

describe('parameter line', () => {
  it.each([
    { randomKey: false, line: 'Key: Re · Mode: Minor · Number of Octaves: 3' },
    { randomKey: true, line: 'Key: Random · Mode: Minor · Number of Octaves: 3' },
  ])('with a random key $randomKey', async ({ randomKey, line }) => {
    const trainingParameters = {
      ...core.loadSettingsRecord(null),
      key: 'D',
      mode: 'minor',
      octaves: 3,
      randomKey,
    } as const;
    renderSummary({ trainingParameters });
    expect(await screen.findByText(line)).toBeTruthy();
  });
});

describe('missed list', () => {
  it('lists the most missed first, ties in first-miss order, and practises them in that order', async () => {
    const calls = renderSummary({ exercises: 5, attempts: 12, mistakes: { Sol: 2, Mi: 2, La: 3 } });
    await screen.findByText('Notes You Missed');
    const rows = Array.from(document.querySelectorAll('.missed-row')).map((row) => row.textContent);
    expect(rows).toEqual(['La3×', 'Sol2×', 'Mi2×']);
    expect(buttonNames()).toEqual(['Practice Mistaken Notes', 'See Your Progress', 'Return to Training Page']);
    fireEvent.click(screen.getByRole('button', { name: 'Practice Mistaken Notes' }));
    expect(calls.onPracticeMistakes).toHaveBeenCalledWith(['La', 'Sol', 'Mi']);
  });

  it('names HighDo by the tonic and practises it as HighDo', async () => {
    const calls = renderSummary({
      exercises: 1,
      attempts: 2,
      mistakes: { HighDo: 1 },
      noteNomenclature: 'anglo',
      trainingParameters: { ...core.loadSettingsRecord(null), key: 'D', mode: 'major', octaves: 1 },
    });
    expect((await screen.findByText('1×')).closest('li')!.textContent).toBe('D1×');
    fireEvent.click(screen.getByRole('button', { name: 'Practice Mistaken Notes' }));
    expect(calls.onPracticeMistakes).toHaveBeenCalledWith(['HighDo']);
  });
});

describe('buttons', () => {
  it.each([
    {
      name: 'ordinary run signed out, no misses',
      props: { loggedIn: false },
      buttons: ['Return to Training Page'],
    },
    {
      name: 'practice session with misses',
      props: { isPracticeSession: true, mistakes: { Re: 1 } },
      buttons: ['Continue Practicing Mistaken Notes', 'Return to Lesson'],
    },
    { name: 'practice session without misses', props: { isPracticeSession: true }, buttons: ['Return to Lesson'] },
  ])('$name', async ({ props, buttons }) => {
    const calls = renderSummary(props);
    await screen.findByText('Exercise Summary');
    expect(buttonNames()).toEqual(buttons);
    fireEvent.click(screen.getByRole('button', { name: buttons[buttons.length - 1] }));
    const expected = buttons[buttons.length - 1] === 'Return to Lesson' ? calls.onReturnToLesson : calls.onReturn;
    expect(expected).toHaveBeenCalledOnce();
  });
});
