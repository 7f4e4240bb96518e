import { vi } from 'vitest';
import type { AccountApi, AccountSettings, SessionAnswer } from '../../src/api/account';
import type { AssignmentsApi } from '../../src/api/assignments';
import type { ClassesApi, ClassList } from '../../src/api/classes';
import type { Api } from '../../src/api/context';

// Answers the frame's calls as a test scripts them and counts them; HTTP itself is covered by the
// request tests and by the browser tests against the real server.
export function scriptedApi(script: {
  session?: () => Promise<SessionAnswer>;
  settings?: () => Promise<AccountSettings>;
  logout?: () => Promise<unknown>;
  login?: (username: string, password: string) => Promise<unknown>;
  register?: (username: string, password: string) => Promise<unknown>;
  putSettings?: (settings: AccountSettings) => Promise<unknown>;
  classes?: () => Promise<ClassList>;
  ownAssignments?: () => Promise<unknown>;
}) {
  const account = {
    querySession: vi.fn(script.session ?? (() => Promise.resolve({ loggedIn: false }))),
    getSettings: vi.fn(script.settings ?? (() => Promise.reject(new Error('Not logged in')))),
    logout: vi.fn(script.logout ?? (() => Promise.resolve({}))),
    login: vi.fn(script.login ?? (() => Promise.resolve({}))),
    register: vi.fn(script.register ?? (() => Promise.resolve({}))),
    putSettings: vi.fn(script.putSettings ?? (() => Promise.resolve({}))),
  } satisfies AccountApi;
  const refused = () => Promise.reject(new Error('Not scripted'));
  const classes = {
    list: vi.fn(script.classes ?? (() => Promise.resolve({ userId: 1, teaching: [], memberOf: [] }))),
    create: vi.fn(refused),
    join: vi.fn(refused),
    renewCode: vi.fn(refused),
    remove: vi.fn(refused),
    removeMember: vi.fn(refused),
    students: vi.fn(refused),
    studentProgress: () => ({ getResults: refused, getResultsStats: refused }),
  } satisfies ClassesApi;
  const assignments = {
    ofClass: vi.fn(refused),
    set: vi.fn(refused),
    remove: vi.fn(refused),
    own: vi.fn(script.ownAssignments ?? (() => Promise.resolve({ assignments: [] }))),
    degrees: vi.fn(refused),
    exportUrl: (classId: number) => `/api/classes/${classId}/export.csv`,
  } satisfies AssignmentsApi;
  const api: Api = {
    account,
    results: {
      postResult: () => Promise.resolve({}),
      getResults: () => Promise.resolve({}),
      getDegreeStats: () => Promise.resolve({}),
    },
    progress: { getResults: () => Promise.resolve({}), getResultsStats: () => Promise.resolve({}) },
    classes,
    assignments,
  };
  return { api, account, classes, assignments };
}

export function memoryStorage(entries: Record<string, string> = {}) {
  const items = new Map(Object.entries(entries));
  return {
    items,
    storage: {
      getItem: (key: string) => items.get(key) ?? null,
      setItem: (key: string, value: string) => void items.set(key, value),
    },
  };
}
