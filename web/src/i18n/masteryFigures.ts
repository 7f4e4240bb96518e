import type { PimlowCore } from '../core';

// The placeholders of the texts that state the mastery rule, filled from the core's own figures so
// that no text can drift from the rule: {percent}, and {runN}/{errorsN} for each run.
export function masteryFigures(core: PimlowCore): Record<string, string> {
  const rule = core.masteryRule();
  const figures: Record<string, string> = { percent: String(rule.masteredPercentage) };
  rule.runs.forEach((run, i) => {
    figures[`run${i + 1}`] = String(run.exercises);
    figures[`errors${i + 1}`] = String(run.maxErrors);
  });
  return figures;
}
