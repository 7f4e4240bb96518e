// @vitest-environment happy-dom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiProvider } from '../../src/api/context';
import { ClassPage } from '../../src/screens/class';
import { scriptedApi } from '../frame/scriptedApi';
import { renderWithLanguage } from '../screens/renderWithLanguage';

afterEach(cleanup);

const choir = { id: 7, name: 'Choir', joinCode: 'ABCD2345', students: 1 };
const band = { id: 8, name: 'Band', joinCode: 'WXYZ6789', students: 1 };
const roster = (username: string, userId: number) => ({
  students: [
    {
      userId,
      username,
      overallRating: 'novice',
      exercisesLast7Days: 12345,
      lastPracticeAt: null,
      weakestDegrees: [{ note: 'HighDo', successPercentage: 40, exercises: 5 }],
    },
  ],
});

// Answers the teacher's requests as the test says, each when the test lets it.
function classesServer() {
  const { api, classes } = scriptedApi({});
  const pending = new Map<number, ((body: unknown) => void)[]>();
  let codes = 0;
  classes.list.mockImplementation(() =>
    Promise.resolve({
      userId: 1,
      teaching: [{ ...choir, joinCode: codes ? 'NEWC0DE2' : choir.joinCode }, band],
      memberOf: [],
    }),
  );
  classes.students.mockImplementation(
    ((classId: number) =>
      new Promise((resolve) => pending.set(classId, [...(pending.get(classId) ?? []), resolve]))) as never,
  );
  classes.renewCode.mockImplementation((() => {
    codes += 1;
    return Promise.resolve({});
  }) as never);
  const answer = async (classId: number, body: unknown) => {
    await waitFor(() => expect(pending.get(classId)?.length).toBeTruthy());
    await act(() => pending.get(classId)!.shift()!(body));
  };
  return { api, classes, answer };
}

function show(api: ReturnType<typeof scriptedApi>['api'], lang: 'en' | 'it' = 'en') {
  renderWithLanguage(
    <ApiProvider api={api}>
      <ClassPage noteNomenclature="latin" onClassesChanged={() => undefined} />
    </ApiProvider>,
    lang,
  );
}

const rosterNames = () => [...document.querySelectorAll('.class-row .btn-link')].map((b) => b.textContent);

describe('class page', () => {
  it('shows the roster of the class shown, never a late answer for the class left', async () => {
    const server = classesServer();
    show(server.api);
    await screen.findByRole('heading', { name: 'Choir' });
    // The teacher switches to Band before Choir's roster comes.
    fireEvent.change(screen.getByLabelText('Class shown'), { target: { value: '8' } });
    await screen.findByRole('heading', { name: 'Band' });
    await server.answer(8, roster('bea', 3));
    await waitFor(() => expect(rosterNames()).toEqual(['bea']));
    await server.answer(7, roster('ada', 2));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(rosterNames()).toEqual(['bea']);
  });

  it('names figures and degrees in the language shown: no identifier, numbers through Intl', async () => {
    const server = classesServer();
    show(server.api, 'it');
    await server.answer(7, roster('ada', 2));
    await waitFor(() => expect(rosterNames()).toEqual(['ada']));
    const row = document.querySelector('.class-row')!.textContent!;
    expect(row).toContain('12.345');
    expect(row).toContain('Do 40%');
    expect(row).not.toContain('HighDo');
  });

  it('asks before it renews the join code, then says the code changed', async () => {
    const server = classesServer();
    show(server.api);
    await server.answer(7, roster('ada', 2));
    fireEvent.click(await screen.findByRole('button', { name: 'Renew code' }));
    const dialog = await screen.findByRole('dialog', { name: 'Renew the join code of Choir?' });
    expect(server.classes.renewCode).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(server.classes.renewCode).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Renew code' }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Renew code' }));
    await waitFor(() => expect(server.classes.renewCode).toHaveBeenCalledWith(7));
    expect(await screen.findByText('The join code changed: the new code is NEWC0DE2.')).toBeTruthy();
    expect(document.querySelector('.class-code__renewed')!.getAttribute('role')).toBe('status');
  });
});

vi.setConfig({ testTimeout: 15_000 });
