import { request } from './request';
import type { ProgressApi } from './results';

export interface TaughtClass {
  id: number;
  name: string;
  joinCode: string;
  students: number;
}

export interface JoinedClass {
  id: number;
  name: string;
  teacher: string;
}

// The body of GET "/api/classes": the caller's own id, the classes they teach and those they belong to.
export interface ClassList {
  userId: number | null;
  teaching: TaughtClass[];
  memberOf: JoinedClass[];
}

// A class one teaches as the answer to a change of it: POST "/api/classes" and a renewed code.
export type OwnClass = Omit<TaughtClass, 'students'>;

// A change's answer that names no class reads as null; the change itself was made.
export interface ClassesApi {
  list(): Promise<ClassList>;
  create(name: string): Promise<OwnClass | null>;
  join(code: string): Promise<JoinedClass | null>;
  renewCode(classId: number): Promise<OwnClass | null>;
  remove(classId: number): Promise<void>;
  // The teacher removing a student, or a student leaving.
  removeMember(classId: number, userId: number): Promise<void>;
  // The body of GET "/api/classes/{id}/students", for the core's `classRosterView`.
  students(classId: number): Promise<unknown>;
  // A student's progress page as their teacher reads it.
  studentProgress(classId: number, userId: number): ProgressApi;
}

// The server's answers are read without trusting them: an entry without an id is left out, a member of
// another type reads as empty. The one cast: an object's members are unknown until read.
type Fields = Partial<Record<string, unknown>>;
const fields = (v: unknown): Fields => (v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Fields) : {});
const isId = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v) && v > 0;
const text = (v: unknown) => (typeof v === 'string' ? v : '');
const isPresent = <T>(v: T | null): v is T => v !== null;
const listOf = <T>(v: unknown, read: (entry: unknown) => T | null): T[] =>
  Array.isArray(v) ? v.map(read).filter(isPresent) : [];

export function readOwnClass(body: unknown): OwnClass | null {
  const { id, name, joinCode } = fields(body);
  return isId(id) ? { id, name: text(name), joinCode: text(joinCode) } : null;
}

export function readTaughtClass(body: unknown): TaughtClass | null {
  const own = readOwnClass(body);
  const { students } = fields(body);
  return own && { ...own, students: typeof students === 'number' && students > 0 ? students : 0 };
}

export function readJoinedClass(body: unknown): JoinedClass | null {
  const { id, name, teacher } = fields(body);
  return isId(id) ? { id, name: text(name), teacher: text(teacher) } : null;
}

export function readClassList(body: unknown): ClassList {
  const { userId, teaching, memberOf } = fields(body);
  return {
    userId: isId(userId) ? userId : null,
    teaching: listOf(teaching, readTaughtClass),
    memberOf: listOf(memberOf, readJoinedClass),
  };
}

export function classesApi(base = ''): ClassesApi {
  const inClass = (classId: number) => `/api/classes/${classId}`;
  return {
    list: async () => readClassList(await request('/api/classes', {}, base)),
    create: async (name) => readOwnClass(await request('/api/classes', { method: 'POST', body: { name } }, base)),
    join: async (code) => readJoinedClass(await request('/api/classes/join', { method: 'POST', body: { code } }, base)),
    renewCode: async (classId) =>
      readOwnClass(await request(`${inClass(classId)}/code`, { method: 'POST', body: {} }, base)),
    remove: async (classId) => void (await request(inClass(classId), { method: 'DELETE' }, base)),
    removeMember: async (classId, userId) =>
      void (await request(`${inClass(classId)}/members/${userId}`, { method: 'DELETE' }, base)),
    students: (classId) => request(`${inClass(classId)}/students`, {}, base),
    studentProgress: (classId, userId) => {
      const student = `${inClass(classId)}/students/${userId}`;
      return {
        getResults: () => request(`${student}/results`, {}, base),
        getResultsStats: (tzOffsetMinutes) =>
          request(`${student}/stats?tzOffsetMinutes=${encodeURIComponent(String(tzOffsetMinutes))}`, {}, base),
      };
    },
  };
}
