// The Class tab's choices as pure functions: which class it shows, and what a confirmation will do.
import type { TaughtClass } from '../../api/classes';

// The class shown before while it still exists (a renewed code or a removed student keeps it), else
// the newest one (just created), else none.
export function chosenClass(list: readonly TaughtClass[], shown: number | null, created?: number): number | null {
  if (created !== undefined && list.some((c) => c.id === created)) return created;
  if (shown !== null && list.some((c) => c.id === shown)) return shown;
  return list[0]?.id ?? null;
}

// An action that cannot be undone, waiting for the teacher's answer in the dialog.
export type PendingAction =
  | { kind: 'renewCode'; classId: number; name: string }
  | { kind: 'deleteClass'; classId: number; name: string }
  | { kind: 'removeStudent'; classId: number; userId: number; username: string };
