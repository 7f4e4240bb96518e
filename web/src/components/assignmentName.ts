import type { PimlowCore } from '../core';
import type { TextKey } from '../i18n';

// An assignment's name: its title, or its lesson as the lesson menu names it ("Level 2 — Minor,
// Lesson 3").
export function lessonName(core: PimlowCore, t: (key: TextKey) => string, level: number, lesson: number): string {
  return `${t('level')} ${level} — ${t(core.modeTextKey(core.modeForLevel(level)))}, ${t('lesson')} ${lesson}`;
}

export function assignmentName(
  core: PimlowCore,
  t: (key: TextKey) => string,
  assignment: { title: string | null; level: number; lesson: number },
): string {
  return assignment.title ?? lessonName(core, t, assignment.level, assignment.lesson);
}
