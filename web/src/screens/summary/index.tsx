export { ExerciseSummary, type ExerciseSummaryProps } from './ExerciseSummary';
