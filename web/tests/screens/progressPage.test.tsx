// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadCore } from '../../src/core';
import { LanguageProvider, type Lang } from '../../src/i18n';
import { ProgressPage, type ProgressPageProps } from '../../src/screens/progress';
import { ApiProvider } from '../../src/api/context';
import type { ProgressApi } from '../../src/api/results';
import { scriptedApi } from '../frame/scriptedApi';

// Compiling the WebAssembly once up front keeps each test about the page, not the compiler.
beforeAll(() => loadCore(), 30_000);
afterEach(cleanup);

// The local server's answers for this page; browser tests use the real server.
const answer = (body: unknown) => () =>
  body instanceof Error ? Promise.reject(body) : body instanceof Promise ? body : Promise.resolve(body);

function serverAnswering(summary: unknown, stats: unknown = new Error('Not found')) {
  return { getResults: vi.fn(answer(summary)), getResultsStats: vi.fn(answer(stats)) };
}

const localIso = (month: number, day: number, hour: number, minute: number) =>
  new Date(2026, month - 1, day, hour, minute).toISOString();

const fullSummary = {
  summary: [
    { level: 1, successPercentage: 96 },
    { level: 2, successPercentage: 80 },
  ],
  summaryByMode: [
    { mode: 'major', exercises: 30, successPercentage: 96, avgResponseTimeMs: 800 },
    { mode: 'minor', exercises: 25, successPercentage: 80, avgResponseTimeMs: null },
  ],
  summaryByLesson: [
    {
      mode: 'major',
      lesson: 1,
      key: 'C',
      exercises: 30,
      successPercentage: 96,
      avgResponseTimeMs: 2449,
      mastered: true,
    },
    {
      mode: 'minor',
      lesson: 3,
      key: 'Eb',
      exercises: 20,
      successPercentage: 80,
      avgResponseTimeMs: 2451,
      mastered: true,
    },
    {
      mode: 'unspecified',
      lesson: 2,
      key: null,
      exercises: 5,
      successPercentage: 60,
      avgResponseTimeMs: null,
      mastered: false,
    },
  ],
  recent: [
    {
      id: 3,
      createdAt: localIso(3, 5, 15, 7),
      level: 2,
      note: 'HighDo',
      key: 'C',
      mode: 'minor',
      octaves: '3',
      correct: true,
      timedOut: false,
    },
    {
      id: 2,
      createdAt: localIso(1, 9, 0, 5),
      level: 1,
      note: 'Sol',
      key: 'D',
      mode: 'major',
      octaves: '1',
      correct: false,
      timedOut: true,
    },
    { id: 1, createdAt: localIso(12, 31, 12, 0), level: 1, note: 'Re', correct: false, timedOut: false },
  ],
};

function show({ api, ...props }: Partial<ProgressPageProps> & { api: ProgressApi }, lang: Lang = 'en') {
  const handlers = { onGoToLogin: vi.fn(), onGoToLesson: vi.fn(), onBackToTraining: vi.fn() };
  const storage = { getItem: () => lang, setItem: () => undefined };
  render(
    <ApiProvider api={{ ...scriptedApi({}).api, progress: api }}>
      <LanguageProvider storage={storage}>
        <ProgressPage loggedIn username="ada" noteNomenclature="latin" {...handlers} {...props} />
      </LanguageProvider>
    </ApiProvider>,
  );
  return handlers;
}

describe('progress page', () => {
  it('invites a signed-out user to sign in and asks the server nothing', () => {
    const api = serverAnswering(fullSummary);
    const handlers = show({ loggedIn: false, api });
    expect(screen.getByText(/only available for registered users/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Log In / Register' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to Training' }));
    expect(handlers.onGoToLogin).toHaveBeenCalledTimes(1);
    expect(handlers.onBackToTraining).toHaveBeenCalledTimes(1);
    expect(api.getResults).not.toHaveBeenCalled();
    expect(api.getResultsStats).not.toHaveBeenCalled();
  });

  it('shows the loading line until the summary arrives', async () => {
    let answer!: (body: unknown) => void;
    show({ api: serverAnswering(new Promise((resolve) => (answer = resolve))) });
    expect(await screen.findByText('Loading…')).toBeTruthy();
    answer(fullSummary);
    expect(await screen.findByText('Overall Rating')).toBeTruthy();
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it.each([
    ['an empty summary with recent results', { ...fullSummary, summary: [] }],
    ['a failed load', new Error('Request failed (500)')],
  ])('shows the empty state and no "Export to PDF" after %s', async (_, answer) => {
    show({ api: serverAnswering(answer) });
    expect(await screen.findByText(/No exercises completed yet/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Export to PDF' })).toBeNull();
    expect(screen.queryByText('Recent Exercises')).toBeNull();
  });

  it('rates lessons and chord types and formats their values', async () => {
    show({ api: serverAnswering(fullSummary) });
    await screen.findByText('Overall Rating');
    const overall = screen.getByText('Overall Rating').parentElement!;
    expect(overall.querySelector('.rating-badge')!.textContent).toBe('Keep Training');

    const lessons = [...screen.getByText('By Lesson').parentElement!.querySelectorAll('li')].map((row) =>
      [...row.querySelectorAll('.progress-row__label, .progress-stat__value')].map((cell) => cell.textContent),
    );
    expect(lessons).toEqual([
      ['Major — Lesson 1', 'Do', '30', '96%', '2.4s', 'Mastered'],
      ['Minor — Lesson 3', 'Mi\u266D', '20', '80%', '2.5s', 'Mastered'],
      ['Unspecified — Lesson 2', '—', '5', '60%', '—', 'Novice'],
    ]);
    const modes = [...screen.getByText('By Mode').parentElement!.querySelectorAll('li')].map((row) =>
      [...row.querySelectorAll('.progress-row__label, .progress-stat__value')].map((cell) => cell.textContent),
    );
    expect(modes).toEqual([
      ['Major', '30', '96%', '0.8s', 'Mastered'],
      ['Minor', '25', '80%', '—', 'Keep Training'],
    ]);
    expect(screen.getByRole('button', { name: 'Export to PDF' })).toBeTruthy();
  });

  it('opens a lesson from its label, except an unspecified one', async () => {
    const handlers = show({ api: serverAnswering(fullSummary) });
    fireEvent.click(await screen.findByRole('button', { name: 'Minor — Lesson 3' }));
    expect(handlers.onGoToLesson).toHaveBeenCalledWith(2, 3);
    expect(screen.queryByRole('button', { name: 'Unspecified — Lesson 2' })).toBeNull();
  });

  it.each([
    {
      lang: 'it' as const,
      lines: [
        ['5 mar, 15:07', 'Livello 2', 'Do', 'Do · Minore · 3 ott', 'Corretto'],
        ['9 gen, 0:05', 'Livello 1', 'Sol', 'Re · Maggiore · 1 ott', 'Tempo scaduto'],
        ['31 dic, 12:00', 'Livello 1', 'Re', '', 'Sbagliato'],
      ],
    },
    {
      lang: 'en' as const,
      lines: [
        ['Mar 5, 3:07 PM', 'Level 2', 'Do', 'Do · Minor · 3 oct', 'Correct'],
        ['Jan 9, 12:05 AM', 'Level 1', 'Sol', 'Re · Major · 1 oct', 'Timed out'],
        ['Dec 31, 12:00 PM', 'Level 1', 'Re', '', 'Incorrect'],
      ],
    },
  ])(
    'lists recent results in $lang: local dates, named notes, keys and chord types, outcomes',
    async ({ lang, lines }) => {
      show({ api: serverAnswering(fullSummary) }, lang);
      await waitFor(() => expect(document.querySelectorAll('.progress-recent__item')).toHaveLength(3));
      const shown = [...document.querySelectorAll('.progress-recent__item')].map((line) =>
        [...line.children].map((item) => item.textContent),
      );
      expect(shown).toEqual(lines);
      if (lang === 'en') return;
      // One column per item, under a header, in a region that scrolls on its own.
      const region = screen.getByRole('region', { name: 'Esercizi recenti' });
      expect([...region.querySelectorAll('th')].map((th) => [th.getAttribute('scope'), th.textContent])).toEqual([
        ['col', 'Data'],
        ['col', 'Livello'],
        ['col', 'Nota'],
        ['col', 'Tonalità · Modo · Ottave'],
        ['col', 'Esito'],
      ]);
    },
  );

  it('prints through the print dialog, under a heading that names the account, the date and the period', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    show({ api: serverAnswering(fullSummary) }, 'it');
    fireEvent.click(await screen.findByRole('button', { name: 'Esporta in PDF' }));
    expect(print).toHaveBeenCalledTimes(1);
    expect(document.querySelector('.progress-print-title')!.textContent).toBe('I tuoi progressi');
    const facts = [...document.querySelectorAll('.progress-print-facts > div')].map((fact) => [
      fact.querySelector('dt')!.textContent,
      fact.querySelector('dd')!.textContent,
    ]);
    const today = new Intl.DateTimeFormat('it-IT', { dateStyle: 'long' }).format(new Date());
    expect(facts).toEqual([
      ['Account', 'ada'],
      ['Stampato il', today],
      // Without the charts, the days of the recent exercises.
      ['Periodo', '9 gennaio 2026 – 31 dicembre 2026'],
    ]);
    // The recent exercises are part of the report.
    expect(document.querySelector('.progress-recent')).toBeTruthy();
  });

  it('draws the daily chart from two days of statistics and the table by degree', async () => {
    const stats = {
      daily: [
        { date: '2026-12-10', mode: 'major', exercises: 10, successes: 8 },
        { date: '2026-12-12', mode: 'major', exercises: 10, successes: 10 },
        { date: '2026-12-12', mode: 'minor', exercises: 4, successes: 1 },
      ],
      byDegree: [
        { mode: 'major', note: 'Do', exercises: 10, successes: 10 },
        { mode: 'major', note: 'Fa', exercises: 10, successes: 6 },
      ],
    };
    show({ api: serverAnswering(fullSummary, stats) });
    const chart = await screen.findByTestId('success-by-day');
    expect(chart.querySelectorAll('.chart-series--major circle')).toHaveLength(2);
    expect([...chart.querySelectorAll('.chart-legend__item')].map((item) => item.textContent)).toEqual([
      'Major',
      'Minor',
    ]);
    const titles = [...document.querySelectorAll('.progress-card__title')].map((title) => title.textContent);
    expect(titles.indexOf('Success Rate by Day')).toBe(titles.indexOf('By Lesson') - 1);
    const degrees = screen.getByTestId('success-by-degree');
    // The degrees by number and name: the upper tonic is "8 Do", never its identifier.
    expect([...degrees.querySelectorAll('thead th')].map((th) => th.textContent)).toEqual([
      'Mode',
      '1 Do',
      '2 Re',
      '3 Mi',
      '4 Fa',
      '5 Sol',
      '6 La',
      '7 Si',
      '8 Do',
    ]);
    const cells = [...degrees.querySelectorAll('tbody td')].map((cell) => [cell.textContent, cell.className]);
    expect(cells[0]).toEqual(['100%', 'degree-cell badge--success']);
    expect(cells[1]).toEqual(['—', 'degree-cell badge--muted']);
    expect(cells[3]).toEqual(['60%', 'degree-cell badge--danger']);
  });

  it('draws no chart from a single day or without the statistics', async () => {
    const oneDay = { daily: [{ date: '2026-12-10', mode: 'major', exercises: 3, successes: 3 }], byDegree: [] };
    show({ api: serverAnswering(fullSummary, oneDay) });
    await screen.findByText('Overall Rating');
    await waitFor(() => expect(screen.queryByTestId('success-by-day')).toBeNull());
    expect(screen.queryByTestId('success-by-degree')).toBeNull();
    expect(screen.queryByTestId('melodies')).toBeNull();
  });

  const melodyStats = {
    daily: [{ date: '2026-12-10', mode: 'major', exercises: 9, successes: 4 }],
    byDegree: [],
    melodies: [
      { date: '2026-12-10', notes: 3, exercises: 1200, successes: 300, correctNotes: 2900 },
      { date: '2026-12-10', notes: 2, exercises: 2, successes: 2, correctNotes: 4 },
      { date: '2026-12-12', notes: 3, exercises: 2, successes: 2, correctNotes: 6 },
    ],
  };

  it.each([
    ['en', ['2 notes', '3 notes'], ['Exercises2', 'Melodies Right100%', 'Notes Right100%'], '1,202'],
    ['it', ['2 note', '3 note'], ['Esercizi2', 'Melodie giuste100%', 'Note giuste100%'], '1202'],
  ] as const)(
    'shows the melodies by length and by day after the chord types, in %s',
    async (lang, labels, firstRow, exercises) => {
      show({ api: serverAnswering(fullSummary, melodyStats) }, lang);
      const card = await screen.findByTestId('melodies');
      const rows = [...card.querySelectorAll('.progress-row')];
      expect(rows.map((row) => row.querySelector('.progress-row__label')?.textContent)).toEqual(labels);
      expect([...rows[0]!.querySelectorAll('.progress-stat')].map((stat) => stat.textContent)).toEqual(firstRow);
      // 302 of 1202 melodies of three notes, 2906 of 3606 notes.
      expect(rows[1]!.querySelectorAll('.progress-stat__value')[0]?.textContent).toBe(exercises);
      expect(rows[1]!.querySelectorAll('.progress-stat__value')[1]?.textContent).toMatch(/^25\s?%$/);
      expect(rows[1]!.querySelectorAll('.progress-stat__value')[2]?.textContent).toMatch(/^80\s?%$/);
      expect(card.querySelectorAll('.chart-series--notes3 circle')).toHaveLength(2);
      expect([...card.querySelectorAll('.chart-legend__item')].map((item) => item.textContent)).toEqual(labels);
      const titles = [...document.querySelectorAll('.progress-card__title')].map((title) => title.textContent);
      expect(titles.indexOf(lang === 'en' ? 'Melodies' : 'Melodie')).toBe(
        titles.indexOf(lang === 'en' ? 'By Mode' : 'Per modo') + 1,
      );
    },
  );

  it('shows the melodies of someone who practised nothing else, and lets them print it', async () => {
    const onlyMelodies = { ...fullSummary, summary: [], summaryByMode: [], summaryByLesson: [] };
    show({ api: serverAnswering(onlyMelodies, { ...melodyStats, melodies: melodyStats.melodies.slice(0, 2) }) });
    const card = await screen.findByTestId('melodies');
    expect(card.querySelector('.progress-melodies__chart')).toBeNull(); // one day: no line to draw
    expect(screen.queryByText(/No exercises completed yet/)).toBeNull();
    expect(screen.queryByText('Overall Rating')).toBeNull();
    expect(screen.queryByText('By Lesson')).toBeNull();
    expect(screen.getByText('Recent Exercises')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Export to PDF' })).toBeTruthy();
  });

  it("reads a student's page through its own source, and only shows it", async () => {
    const own = serverAnswering(new Error('not this one'));
    const source = serverAnswering(fullSummary, { daily: [], byDegree: [] });
    const onBack = vi.fn();
    const handlers = show({ api: own, student: { name: 'ben', source, onBack } });
    await screen.findByText('Major — Lesson 1');
    expect(screen.getAllByRole('heading', { name: 'Progress of ben' }).length).toBeGreaterThan(0);
    expect(own.getResults).not.toHaveBeenCalled();
    expect(source.getResultsStats).toHaveBeenCalledTimes(1);
    // No lesson opens from here: the page changes nothing of the teacher's own.
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Back to Class', 'Export to PDF']);
    fireEvent.click(screen.getByRole('button', { name: 'Back to Class' }));
    expect(onBack).toHaveBeenCalledTimes(1);
    expect(handlers.onBackToTraining).not.toHaveBeenCalled();
  });
});
