import type { Nomenclature } from '../../core';

export interface ProgressPageProps {
  loggedIn: boolean;
  username: string | null;
  noteNomenclature: Nomenclature;
  onGoToLogin(): void;
  onGoToLesson(level: number, lesson: number): void;
  onBackToTraining(): void;
}

// Placeholder until the progress page lands; it keeps this name and these props.
export function ProgressPage(_props: ProgressPageProps) {
  return <section class="page-column" data-testid="progress-page" />;
}
