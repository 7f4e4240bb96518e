import type { PimlowCore } from '../core';

// The placeholders of the texts about assignments and the class at a glance, filled from the core's
// own bounds so that no text can drift from what the server keeps.
export function assignmentFigures(core: PimlowCore): Record<string, string> {
  const limits = core.assignmentLimits();
  return {
    maxAssignments: String(limits.maxAssignmentsPerClass),
    maxExercises: String(limits.maxExercises),
    maxDueDays: String(limits.maxDueDays),
    titleMaxChars: String(limits.titleMaxChars),
    days: String(limits.heatMapDays),
    levels: String(core.levelCount),
    lessons: String(core.lessonCount),
  };
}
