import type { AssignmentState, Rating } from '../../core';
import './badge.css';

export type BadgeTone = 'success' | 'warning' | 'danger' | 'accent' | 'muted';

export const ratingTone: Record<Rating, BadgeTone> = {
  mastered: 'success',
  keepTraining: 'warning',
  novice: 'danger',
  noData: 'muted',
};

// Done reads like mastered, late like keep training, missed like a novice.
export const assignmentStateTone: Record<AssignmentState, BadgeTone> = {
  done: 'success',
  late: 'warning',
  missed: 'danger',
  inProgress: 'accent',
  notStarted: 'muted',
};

export function badgeClass(tone: BadgeTone): string {
  return `badge badge--${tone}`;
}
