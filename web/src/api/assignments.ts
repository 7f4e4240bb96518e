import { request } from './request';

// What a teacher asks for; `due` is an ISO 8601 date-time with its offset.
export interface AssignmentDraft {
  title?: string;
  level: number;
  lesson: number;
  exercises: number;
  minSuccessPercent: number;
  due: string;
}

// Assignments and the class at a glance. Bodies go to the core's views as they come.
export interface AssignmentsApi {
  // The teacher's GET "/api/classes/{id}/assignments", for `classAssignmentsView`.
  ofClass(classId: number): Promise<unknown>;
  set(classId: number, draft: AssignmentDraft): Promise<unknown>;
  remove(classId: number, assignmentId: number): Promise<unknown>;
  // GET "/api/assignments": the signed-in student's, for `studentAssignmentsView`.
  own(): Promise<unknown>;
  // GET "/api/classes/{id}/degrees", for `classHeatMap`.
  degrees(classId: number): Promise<unknown>;
  // The gradebook's address, dated in the offset east of UTC given.
  exportUrl(classId: number, tzOffsetMinutes: number): string;
}

export function assignmentsApi(base = ''): AssignmentsApi {
  const inClass = (classId: number) => `/api/classes/${classId}`;
  return {
    ofClass: (classId) => request(`${inClass(classId)}/assignments`, {}, base),
    set: (classId, draft) => request(`${inClass(classId)}/assignments`, { method: 'POST', body: draft }, base),
    remove: (classId, assignmentId) =>
      request(`${inClass(classId)}/assignments/${assignmentId}`, { method: 'DELETE' }, base),
    own: () => request('/api/assignments', {}, base),
    degrees: (classId) => request(`${inClass(classId)}/degrees`, {}, base),
    exportUrl: (classId, tzOffsetMinutes) =>
      `${base}${inClass(classId)}/export.csv?tzOffsetMinutes=${encodeURIComponent(String(tzOffsetMinutes))}`,
  };
}
