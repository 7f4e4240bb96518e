// The frame's state and its operations as pure functions: the Frame component only wires them to
// events and requests.
import type { CurriculumPosition, Degree, Nomenclature, SessionTotals } from '../../core';
import type { AccountSettings } from '../../api/account';

export type PageId = 'landing' | 'your-progress' | 'user-manual' | 'auth' | 'settings' | 'class';

export interface FrameState {
  page: PageId;
  // While set, the exercise summary stands in for whatever page is current.
  showSummary: boolean;
  // The last run's totals; none until a run has ended.
  summary: SessionTotals | null;
  practiceNotePool: Degree[] | null;
  accountSettings: AccountSettings | null;
  // Whether the first load of the account settings has ended (or none was needed): a practice screen
  // shown signed in before then would start afresh at once when they arrive.
  accountSettingsSettled: boolean;
  // A new value makes a shown practice screen start afresh.
  generation: number;
  // A lesson chosen on the progress page, for the next practice screen to open.
  lessonToOpen: CurriculumPosition | null;
}

export const initialFrameState: FrameState = {
  page: 'landing',
  showSummary: false,
  summary: null,
  practiceNotePool: null,
  accountSettings: null,
  accountSettingsSettled: false,
  generation: 0,
  lessonToOpen: null,
};

export function showPage(state: FrameState, page: PageId): FrameState {
  return { ...state, showSummary: false, page };
}

// The synchronous half of go home; the frame reloads the account settings afterwards when signed in.
export function goHome(state: FrameState): FrameState {
  return showPage(state, 'landing');
}

export function completeRun(state: FrameState, totals: SessionTotals): FrameState {
  return { ...state, summary: totals, showSummary: true };
}

export function practiceMistakes(state: FrameState, notes: Degree[]): FrameState {
  return goHome({ ...state, practiceNotePool: notes });
}

export function clearPracticeNotePool(state: FrameState): FrameState {
  return { ...state, practiceNotePool: null };
}

export function returnToLesson(state: FrameState): FrameState {
  return goHome(clearPracticeNotePool(state));
}

export function goToLesson(state: FrameState, level: number, lesson: number): FrameState {
  return goHome({ ...clearPracticeNotePool(state), lessonToOpen: { level, lesson } });
}

export function lessonOpened(state: FrameState): FrameState {
  return { ...state, lessonToOpen: null };
}

export function goToProgress(state: FrameState): FrameState {
  return showPage(state, 'your-progress');
}

export function goToLogin(state: FrameState): FrameState {
  return showPage(state, 'auth');
}

export function holdAccountSettings(state: FrameState, settings: AccountSettings): FrameState {
  return { ...state, accountSettings: settings, accountSettingsSettled: true, generation: state.generation + 1 };
}

export function dropAccountSettings(state: FrameState): FrameState {
  return { ...state, accountSettings: null, accountSettingsSettled: true, generation: state.generation + 1 };
}

// A failed load on a change of session holds none and keeps the practice screen as it is.
export function accountSettingsFailed(state: FrameState): FrameState {
  return { ...state, accountSettings: null, accountSettingsSettled: true };
}

export interface PracticeInputs {
  loggedIn: boolean;
  initialLevel: number;
  iterationsPerLevel: number | null;
  responseTimeSeconds: number | null;
  noteNomenclature: Nomenclature;
  practiceNotePool: Degree[] | null;
  lessonToOpen?: CurriculumPosition | null;
}

export function noteNomenclatureOf(state: FrameState): Nomenclature {
  return state.accountSettings?.noteNomenclature ?? 'latin';
}

// What the practice screen gets: the held account settings, with their fallbacks when none are held;
// a session length and an answer time only while signed in.
export function practiceInputs(state: FrameState, loggedIn: boolean): PracticeInputs {
  const held = state.accountSettings;
  return {
    loggedIn,
    initialLevel: held?.defaultLevel ?? 1,
    iterationsPerLevel: loggedIn ? (held?.iterationsPerLevel ?? null) : null,
    responseTimeSeconds: loggedIn ? (held?.responseTimeSeconds ?? null) : null,
    noteNomenclature: noteNomenclatureOf(state),
    practiceNotePool: state.practiceNotePool,
    lessonToOpen: state.lessonToOpen,
  };
}
