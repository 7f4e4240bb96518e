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

export interface ClassesApi {
  list(): Promise<ClassList>;
  create(name: string): Promise<unknown>;
  join(code: string): Promise<unknown>;
  renewCode(classId: number): Promise<unknown>;
  remove(classId: number): Promise<unknown>;
  // The teacher removing a student, or a student leaving.
  removeMember(classId: number, userId: number): Promise<unknown>;
  // The body of GET "/api/classes/{id}/students", for the core's `classRosterView`.
  students(classId: number): Promise<unknown>;
  // A student's progress page as their teacher reads it.
  studentProgress(classId: number, userId: number): ProgressApi;
}

const isId = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v) && v > 0;
const text = (v: unknown) => (typeof v === 'string' ? v : '');
const records = (v: unknown): Record<string, unknown>[] =>
  Array.isArray(v) ? v.filter((e): e is Record<string, unknown> => e !== null && typeof e === 'object') : [];

// Read without trusting it: an entry without an id is left out, a member of another type reads as empty.
export function readClassList(body: unknown): ClassList {
  const b = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  return {
    userId: isId(b.userId) ? b.userId : null,
    teaching: records(b.teaching)
      .filter((c) => isId(c.id))
      .map((c) => ({
        id: c.id as number,
        name: text(c.name),
        joinCode: text(c.joinCode),
        students: typeof c.students === 'number' && c.students > 0 ? c.students : 0,
      })),
    memberOf: records(b.memberOf)
      .filter((c) => isId(c.id))
      .map((c) => ({ id: c.id as number, name: text(c.name), teacher: text(c.teacher) })),
  };
}

export function classesApi(base = ''): ClassesApi {
  const inClass = (classId: number) => `/api/classes/${classId}`;
  return {
    list: async () => readClassList(await request('/api/classes', {}, base)),
    create: (name) => request('/api/classes', { method: 'POST', body: { name } }, base),
    join: (code) => request('/api/classes/join', { method: 'POST', body: { code } }, base),
    renewCode: (classId) => request(`${inClass(classId)}/code`, { method: 'POST', body: {} }, base),
    remove: (classId) => request(inClass(classId), { method: 'DELETE' }, base),
    removeMember: (classId, userId) => request(`${inClass(classId)}/members/${userId}`, { method: 'DELETE' }, base),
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
