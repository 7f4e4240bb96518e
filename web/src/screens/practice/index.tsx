import type { SessionTotals } from '../../core';
import type { PracticeInputs } from '../frame/frameState';

// The engine's inputs (see src/core/README.md) and the frame operations the screen calls.
export interface PracticeScreenProps extends PracticeInputs {
  onComplete(totals: SessionTotals): void;
  onClearPracticeNotePool(): void;
}

// Placeholder until the practice screen lands; it keeps this name and these props.
export function PracticeScreen(_props: PracticeScreenProps) {
  return <section class="page-column" data-testid="practice-screen" />;
}
