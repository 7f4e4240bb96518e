import type { Degree, Nomenclature, SessionTotals } from '../../core';

// The five values of the last run, as `onComplete` handed them to the frame, and the frame operations.
export interface ExerciseSummaryProps extends SessionTotals {
  noteNomenclature: Nomenclature;
  loggedIn: boolean;
  onReturn(): void;
  onGoToProgress(): void;
  onPracticeMistakes(notes: Degree[]): void;
  onReturnToLesson(): void;
}

// Placeholder until the exercise summary lands; it keeps this name and these props.
export function ExerciseSummary(_props: ExerciseSummaryProps) {
  return <section class="page-column" data-testid="exercise-summary" />;
}
