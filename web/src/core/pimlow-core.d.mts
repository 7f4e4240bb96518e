// Types of the generated core module (pimlow-core.mjs, built from wasm/ by the WebAssembly build).
// Every call takes and returns plain values; an unknown identifier or a value of the wrong type
// throws a TypeError ("<argument> must be <what it accepts>"). Optional arguments may be left out
// from the end or given as null.

export type Key = 'C' | 'Db' | 'D' | 'Eb' | 'E' | 'F' | 'F#' | 'G' | 'Ab' | 'A' | 'Bb' | 'B';
export type Mode = 'major' | 'minor' | 'dominant7' | 'diminished' | 'augmented';
export type Degree = 'Do' | 'Re' | 'Mi' | 'Fa' | 'Sol' | 'La' | 'Si' | 'HighDo';
export type OctaveReference = 'C3' | 'C4';
export type Octaves = 1 | 3 | 5 | 'all';
export type Nomenclature = 'latin' | 'latinMono' | 'anglo';
export type Instrument = 'piano' | 'guitar' | 'violin' | 'organ';
export type ReferenceSound = 'chord' | 'tonic' | 'none' | 'cadence';

export interface LessonRecord {
  id: number;
  playableNotes: Degree[];
  octaves: 1 | 3 | 'all';
}

export interface CurriculumPosition {
  level: number;
  lesson: number;
}

export interface StaffPitch {
  step: 'A' | 'B' | 'C' | 'D' | 'E' | 'F' | 'G';
  alter: number;
  octave: number;
}

export interface GainStep {
  kind: 'setValueAtTime' | 'linearRampToValueAtTime' | 'setTargetAtTime';
  value: number;
  time: number;
  timeConstant?: number;
}

export interface PartialPlan {
  type: 'sine' | 'triangle' | 'sawtooth';
  frequency: number;
  start: number;
  stop: number;
  gain: GainStep[];
}

export interface VibratoPlan {
  type: 'sine';
  frequency: number;
  depth: number;
  start: number;
  stop: number;
}

export interface TonePlan {
  partials: PartialPlan[];
  vibrato: VibratoPlan | null;
}

export interface SettingsRecord {
  octaves: Octaves;
  key: Key;
  mode: Mode;
  instrument: Instrument;
  chordVolume: number;
  referenceSound: ReferenceSound;
  octaveReference: OctaveReference;
  playbackScaleOnError: boolean;
  resolveToDo: boolean;
  focusOnWeakNotes: boolean;
  /** The key is drawn for every exercise; `key` keeps the last one chosen. */
  randomKey: boolean;
  /** 2 to 5: each exercise is a melody; absent for single notes (read it as `?? 1`). */
  notesPerExercise?: number;
}

export interface AccountSettingsRecord {
  defaultLevel: number;
  iterationsPerLevel: number;
  responseTimeSeconds: number;
  noteNomenclature: Nomenclature;
}

export interface AccountSettingRange {
  name: 'defaultLevel' | 'iterationsPerLevel' | 'responseTimeSeconds';
  min: number;
  max: number;
}

export interface LessonSummaryEntry {
  mode: string;
  lesson: number | null;
  mastered: boolean;
  [member: string]: unknown;
}

// ---- Exercise session engine

export interface SessionInputs {
  loggedIn?: boolean;
  initialLevel?: number;
  iterationsPerLevel?: number | null;
  responseTimeSeconds?: number | null;
  noteNomenclature?: Nomenclature;
  practiceNotePool?: Degree[] | null;
}

export interface TrainingParameters {
  key: Key;
  instrument: Instrument;
  chordVolume: number;
  referenceSound: ReferenceSound;
  octaveReference: OctaveReference;
  playbackScaleOnError: boolean;
  resolveToDo: boolean;
  focusOnWeakNotes: boolean;
  randomKey: boolean;
  /** 2 to 5: each exercise is a melody; absent for single notes (read it as `?? 1`). */
  notesPerExercise?: number;
}

export type SessionEvent =
  | { type: 'created' }
  | { type: 'startPractice' }
  | { type: 'newExercise' }
  | { type: 'submitAnswer'; degree: Degree }
  | { type: 'keyPressed'; key: string }
  // A held note from the microphone; `latencyMs`: how much later the loudspeaker is heard there;
  // `stillHeld`: the listener's report that a note it already reported goes on, held steadily.
  | { type: 'heardPitch'; midi: number; latencyMs?: number; stillHeld?: boolean }
  // A MIDI keyboard's message bytes (an array, not a typed one); only a note-on answers.
  | { type: 'midiMessage'; data: number[] }
  | { type: 'revealAnswer' }
  | { type: 'replayTarget' }
  | { type: 'demonstrateInterval' }
  | { type: 'onSelectLesson'; level: number; lesson: number }
  /** `notesPerExercise` 1 to 5 (1 for single notes), from the next exercise on. */
  | { type: 'onChangeTrainingParameters'; parameters: Partial<TrainingParameters> }
  | { type: 'finishPractice' }
  | { type: 'closed' }
  | { type: 'timerFired'; id: number }
  | { type: 'resultsArrived'; summary: unknown }
  | { type: 'resultsFailed' }
  /** The body of GET "/api/results/stats" asked for by `fetchDegreeStats`. */
  | { type: 'degreeStatsArrived'; stats: unknown };

export interface ExerciseResult {
  level: number;
  lesson: number;
  note: Degree;
  correct: boolean;
  timedOut: boolean;
  attempts: number;
  responseTimeMs?: number;
  octaves: '1' | '3' | '5' | 'all';
  key: Key;
  mode: Mode;
  /** A melody's degrees in order (the first is `note`), each place right at its first attempt or not, and how many were. */
  notes?: Degree[];
  noteSuccesses?: boolean[];
  correctNotes?: number;
}

export interface SessionTotals {
  exercises: number;
  attempts: number;
  trainingParameters: SettingsRecord;
  /** Missed degrees with their counts, in the order of their first miss. */
  mistakes: Partial<Record<Degree, number>>;
  isPracticeSession: boolean;
}

export interface PlayChordEffect {
  type: 'playChord';
  key: Key;
  mode: Mode;
  instrument: Instrument;
  volume: number;
  octaveReference: OctaveReference;
}
export interface PlayTonicEffect {
  type: 'playTonic';
  key: Key;
  instrument: Instrument;
  volume: number;
  octaveReference: OctaveReference;
}
/** I–IV–V7–I of the mode's family, 600 ms apart, from the moment it is handed over. */
export interface PlayCadenceEffect {
  type: 'playCadence';
  key: Key;
  mode: Mode;
  instrument: Instrument;
  volume: number;
  octaveReference: OctaveReference;
}
export interface PlayNoteEffect {
  type: 'playNote';
  degree: Degree;
  key: Key;
  mode: Mode;
  octaveOffset: number;
  instrument: Instrument;
  octaveReference: OctaveReference;
  /** Starts this long after the moment the effect is handed over, on the audio clock. */
  delayMs: number;
}
export interface MelodyNote {
  degree: Degree;
  octaveOffset: number;
}
/** A melody's notes, 600 ms long and 700 ms apart (`planMelody`), the first `delayMs` after it is handed over, on the audio clock. */
export interface PlayMelodyEffect {
  type: 'playMelody';
  notes: MelodyNote[];
  key: Key;
  mode: Mode;
  instrument: Instrument;
  octaveReference: OctaveReference;
  delayMs: number;
}
export type SoundEffect = PlayChordEffect | PlayTonicEffect | PlayCadenceEffect | PlayNoteEffect | PlayMelodyEffect;

export type SessionEffect =
  | SoundEffect
  | { type: 'startTimer'; id: number; delayMs: number }
  | { type: 'cancelTimer'; id: number }
  | { type: 'postResult'; result: ExerciseResult }
  | { type: 'fetchResults' }
  /** GET "/api/results/stats" over the last `days` days; dispatch `degreeStatsArrived` with its body. */
  | { type: 'fetchDegreeStats'; days: number }
  | { type: 'store'; key: string; text: string }
  | { type: 'clearPracticeNotePool' }
  | { type: 'complete'; totals: SessionTotals };

export interface LabelledDegree {
  degree: Degree;
  label: string;
}

export type SlotState = 'empty' | 'right' | 'wrong';

/** One place of a melody: the degree last named there, and the degree asked once it is known. */
export interface MelodySlot {
  state: SlotState;
  answer: LabelledDegree | null;
  solution: LabelledDegree | null;
}

/** A finished melody for the staff (`buildMelodyScore`) and the line naming its degrees. */
export interface MelodyStaff {
  key: Key;
  mode: Mode;
  /** The tonic in the octave of the melody's first note. */
  tonicMidi: number;
  tonicLabel: string;
  notes: { degree: Degree; label: string; midi: number; nameKey: string }[];
}

export interface MelodyView {
  slots: MelodySlot[];
  /** The place an answer names now, while answers count. */
  place: number | null;
  /** Once the melody is finished. */
  staff: MelodyStaff | null;
}

export interface SessionView {
  state: 'ready' | 'awaitingAnswer' | 'finished' | 'sessionComplete';
  loggedIn: boolean;
  noteNomenclature: Nomenclature;
  level: number;
  lesson: number;
  mode: Mode;
  octaves: 1 | 3 | 'all';
  /** The key the exercise plays in; null while it is drawn at random and not drawn yet. */
  key: Key | null;
  /** "" when `key` is null. */
  keyLabel: string;
  trainingParameters: TrainingParameters;
  masteredLessons: string[];
  isPracticeSession: boolean;
  practiceBanner: LabelledDegree[];
  showStatusRow: boolean;
  iterationsPerLevel: number | null;
  scoredCount: number;
  secondsLeft: number | null;
  incorrectMark: boolean;
  correctMark: boolean;
  showRetryMessage: boolean;
  showScaleBlock: boolean;
  /** The exercise ended because the response time ran out. */
  timedOut: boolean;
  /** The degree asked, once the exercise is finished without a right answer (revealed, wrong, timed out). */
  solution: LabelledDegree | null;
  // The name of a sung or played pitch class that the lesson does not ask, while the answer is awaited.
  pitchOutsideLesson: string | null;
  scaleRunStarted: LabelledDegree[];
  /** In the key, mode and octave reference the exercise was played in; the two notes named like the buttons. */
  interval: {
    nameKey: string;
    refMidi: number;
    targetMidi: number;
    key: Key;
    mode: Mode;
    refLabel: string;
    targetLabel: string;
  } | null;
  /** `enabled` once the target has sounded; `solution` on the button of the degree `solution` names. */
  noteButtons: {
    number: number;
    note: Degree;
    degree: Degree;
    label: string;
    active: boolean;
    enabled: boolean;
    solution: boolean;
  }[];
  shortcuts: { letter: string; degree: Degree; label: string }[];
  exercisesCompleted: number;
  totalAttempts: number;
  sessionSummary: { count: number; level: number; lesson: number; correct: number; attempts: number } | null;
  /** Only while the exercise is a melody; then `solution` and `interval` are null. */
  melody?: MelodyView;
}

export interface SessionEngine {
  dispatch(event: SessionEvent): SessionEffect[];
  view(): SessionView;
  /** Frees the engine; it must not be used afterwards. */
  delete(): void;
}

export interface SessionEngineConstructor {
  new (
    inputs: SessionInputs,
    storedParameters: string | null,
    storedPosition: string | null,
    random: () => number,
    now: () => number,
  ): SessionEngine;
}

// ---- Progress page

export type Rating = 'mastered' | 'keepTraining' | 'novice' | 'noData';
export type RatingTextKey = 'ratingMastered' | 'ratingKeepTraining' | 'ratingNovice' | 'ratingNoData';
export type ModeTextKey =
  | 'chordModeMajor'
  | 'chordModeMinor'
  | 'chordModeDominant7'
  | 'chordModeDiminished'
  | 'chordModeAugmented'
  | 'modeUnspecified';

export interface LessonRow {
  modeTextKey: ModeTextKey;
  lesson: number | null;
  /** The level to open when the label is a link; null when it is not one. */
  linkLevel: number | null;
  keyLabel: string;
  exercises: number;
  successPercentage: number;
  /** Seconds to a tenth (2.4), null when there is none; the page writes it in its language. */
  avgResponseSeconds: number | null;
  rating: Rating;
}

export interface ModeRow {
  modeTextKey: ModeTextKey;
  exercises: number;
  successPercentage: number;
  avgResponseSeconds: number | null;
  rating: Rating;
}

export interface RecentRow {
  createdAt: string;
  level: number | null;
  note: string;
  key: string | null;
  mode: string | null;
  octaves: string | null;
  outcome: 'correct' | 'timedOut' | 'incorrect';
  /** The note named like its note button ("Do" for "HighDo"); as stored when it names no degree. */
  noteLabel: string;
  keyLabel: string | null;
  modeTextKey: ModeTextKey | null;
}

export interface ProgressView {
  /** `summary` is not empty: the cards and "Export to PDF" are shown. */
  hasSummary: boolean;
  overallRating: Rating;
  lessons: LessonRow[];
  modes: ModeRow[];
  recent: RecentRow[];
}

export interface DailyChart {
  /** Results on at least two days. */
  visible: boolean;
  firstDay: string;
  lastDay: string;
  daySpan: number;
  series: {
    mode: string;
    modeTextKey: ModeTextKey;
    points: { day: number; successPercentage: number; exercises: number }[];
  }[];
}

export interface DegreeTable {
  notes: string[];
  rows: {
    mode: string;
    modeTextKey: ModeTextKey;
    cells: { note: string; exercises: number; successPercentage: number | null; rating: Rating }[];
  }[];
}

/** The "Melodies" card, from the `melodies` of GET "/api/results/stats". */
export interface MelodyCard {
  /** Any melody in the statistics. */
  visible: boolean;
  /** Lengths with melodies, shortest first. */
  lengths: { notes: number; exercises: number; successPercentage: number; notesRightPercentage: number }[];
  /** Success per day, a series per length ("notes2" … "notes5"); drawn when `visible`. */
  chart: {
    visible: boolean;
    firstDay: string;
    lastDay: string;
    daySpan: number;
    series: {
      mode: string;
      modeTextKey: MelodyNotesTextKey;
      points: { day: number; successPercentage: number; exercises: number }[];
    }[];
  };
}
export type MelodyNotesTextKey = 'melodyNotes2' | 'melodyNotes3' | 'melodyNotes4' | 'melodyNotes5';

// ---- The Class tab

/** A degree a student has not mastered, over every chord type together. */
export interface WeakDegree {
  note: Degree;
  successPercentage: number;
  exercises: number;
}

/** One student of a class as the teacher sees them. */
export interface StudentRow {
  userId: number;
  username: string;
  /** The overall rating of the student's own progress page. */
  overallRating: Rating;
  exercisesLast7Days: number;
  /** The latest result's `createdAt`, null before the first. */
  lastPracticeAt: string | null;
  /** At most three, lowest success rate first. */
  weakestDegrees: WeakDegree[];
  /** The highest lesson the student's results unlock. */
  currentLesson: CurriculumPosition;
}

export interface ClassRosterView {
  students: StudentRow[];
}

/** Success per chord type and degree across the class, with a colour band 0 (no exercises) to 5. */
export interface ClassHeatMap {
  days: number;
  notes: string[];
  rows: {
    mode: string;
    modeTextKey: ModeTextKey;
    cells: { note: string; exercises: number; successPercentage: number | null; band: HeatBand }[];
  }[];
}
export type HeatBand = 0 | 1 | 2 | 3 | 4 | 5;

// ---- Assignments

export type AssignmentState = 'notStarted' | 'inProgress' | 'done' | 'late' | 'missed';

/** A student's figures in one assignment. */
export interface AssignmentProgress {
  exercises: number;
  successPercentage: number;
  state: AssignmentState;
  /** When it was first complete; null while it is not. */
  completedAt: string | null;
}

/** An assignment as it was set; times as ISO 8601 in UTC. */
export interface AssignmentFacts {
  id: number;
  classId: number;
  title: string | null;
  level: number;
  lesson: number;
  exercises: number;
  minSuccessPercent: number;
  setAt: string;
  due: string;
  dueMs: number;
  /** The due time has passed. */
  overdue: boolean;
}

export interface TeacherAssignmentRow extends AssignmentFacts {
  counts: Record<AssignmentState, number>;
  students: { userId: number; username: string; progress: AssignmentProgress }[];
}

export interface StudentAssignmentRow extends AssignmentFacts {
  className: string;
  teacher: string;
  progress: AssignmentProgress;
}

export interface ClassAssignmentsView {
  assignments: TeacherAssignmentRow[];
}

export interface StudentAssignmentsView {
  /** Still to do, soonest due first (missed ones for a week after their due time). */
  open: StudentAssignmentRow[];
  /** Of the ids that were open before, those now done or late. */
  justFinished: StudentAssignmentRow[];
}

/** For Intl.RelativeTimeFormat: negative when past. */
export interface RelativeTime {
  value: number;
  unit: 'minute' | 'hour' | 'day';
}

/** The bounds the server keeps and the texts state. */
export interface AssignmentLimits {
  maxAssignmentsPerClass: number;
  maxExercises: number;
  maxDueDays: number;
  titleMaxChars: number;
  overdueShownDays: number;
  heatMapDays: number;
}

// ---- Pitch detection

/** One sung or played note, held for 150 ms; reported again each 150 ms it goes on held steadily. */
export interface HeldNote {
  /** The nearest semitone, in the octave most of the note was heard in. */
  midi: number;
  /** The held pitch's centre, hertz. */
  frequency: number;
  /** That centre above (+) or below (-) `midi`, within ±40. */
  cents: number;
  /** 0 to 1, mean over the held frames. */
  clarity: number;
  /** False when the note is first held; true when it goes on, held at a steady level, for another 150 ms. */
  stillHeld: boolean;
}

/** The analysis of the newest window, for a level meter and the note being heard. */
export interface PitchFrame {
  /** Hertz; 0 when no period was found. */
  frequency: number;
  /** 0 to 1: how clearly periodic the window is. */
  clarity: number;
  /** Root mean square in dB below full scale, -100 at most. */
  levelDb: number;
  /** The nearest semitone when the window counts as a pitched sound, else null. */
  midi: number | null;
}

export interface HeldNoteListener {
  /** Samples per push: 512 at 44.1 and 48 kHz. */
  hopSize(): number;
  /** Samples each analysis looks at: 2048 at 44.1 and 48 kHz. */
  frameSize(): number;
  /** The next `hopSize()` samples, in order; a note the moment one has been held. */
  push(samples: Float32Array): HeldNote | null;
  frame(): PitchFrame;
  /** Forgets the samples heard and any note in progress. */
  reset(): void;
  /** Frees the listener; it must not be used afterwards. */
  delete(): void;
}

export interface HeldNoteListenerConstructor {
  /** `sampleRate` from 8000 to 192000 hertz. */
  new (sampleRate: number): HeldNoteListener;
}

export interface PimlowCore {
  tonicMidi(key: Key, octaveReference?: OctaveReference): number;
  degreeMidi(degree: Degree, key: Key, mode?: Mode, octaveReference?: OctaveReference): number;
  midiToFrequency(midi: number): number;
  isDegreeExcluded(degree: Degree, mode: Mode): boolean;
  scaleUpTo(mode: Mode, degree: Degree): Degree[];
  /** The stepwise path from the degree to the nearer tonic, the degree first: Re, Mi, Fa down, Sol, La, Si up. */
  resolutionToDo(mode: Mode, degree: Degree): Degree[];
  randomOctaveOffset(octaves: Octaves, uniform: number): number;
  pickTargetDegree(notes: Degree[], mode: Mode, previous: Degree | null, uniform: number): Degree | null;
  /** A nomenclature text that names none reads as "latin". */
  degreeLabel(degree: Degree, nomenclature: string, key: Key, mode?: Mode): string;
  keyLabel(key: Key, nomenclature: string): string;
  intervalNameKey(degree: Degree, mode: Mode): string;
  /** The text key of a chord type's name; "modeUnspecified" for any other text. */
  modeTextKey(mode: unknown): ModeTextKey;

  modeForLevel(level: number): Mode;
  levelForMode(mode: unknown): number;
  lessonById(id: number): LessonRecord;
  lessonNoteSet(level: number, lesson: Pick<LessonRecord, 'playableNotes'>): Degree[];
  /** The curriculum's size: levels 1…levelCount, each with lessons 1…lessonCount. */
  readonly levelCount: number;
  readonly lessonCount: number;
  isLessonUnlocked(level: number, lesson: number, loggedIn: boolean, mastered: string[]): boolean;
  masteredLessonsFromSummary(summaryByLesson: LessonSummaryEntry[] | null | undefined): string[];
  /** The mastery rule's figures: a lifetime rate, or any run of latest exercises with few errors. */
  masteryRule(): { masteredPercentage: number; runs: { exercises: number; maxErrors: number }[] };
  loadCurriculumPosition(stored: string | null, defaultLevel: number): CurriculumPosition;
  saveCurriculumPosition(position: CurriculumPosition): string;

  midiToStaffPitch(midi: number, key?: Key | null, mode?: Mode | null): StaffPitch;
  buildIntervalScore(refMidi: number, targetMidi: number, key?: Key | null, mode?: Mode | null): string;
  /** The tonic, then the melody's notes in order, each spelled in the key. */
  buildMelodyScore(tonicMidi: number, melody: number[], key: Key, mode: Mode): string;

  planTone(instrument: Instrument, midi: number, duration: number, peakGain: number, t0?: number): TonePlan;
  planNote(
    degree: Degree,
    key: Key,
    mode?: Mode,
    octaveOffset?: number,
    instrument?: Instrument,
    octaveReference?: OctaveReference,
    t0?: number,
  ): TonePlan;
  planChord(
    key: Key,
    mode: Mode,
    instrument: Instrument,
    volume?: number,
    octaveReference?: OctaveReference,
    t0?: number,
  ): TonePlan[];
  planTonic(
    key: Key,
    instrument: Instrument,
    volume?: number,
    octaveReference?: OctaveReference,
    t0?: number,
  ): TonePlan;
  /** The cadence's four chords, each four MIDI numbers from the bass up. */
  cadenceChords(key: Key, mode: Mode, octaveReference?: OctaveReference): number[][];
  /** Every tone of the cadence, the i-th chord at t0 + 0.6 i s. */
  planCadence(
    key: Key,
    mode: Mode,
    instrument: Instrument,
    volume?: number,
    octaveReference?: OctaveReference,
    t0?: number,
  ): TonePlan[];

  /** A melody's tones, each 0.6 s long, the i-th at t0 + 0.7 i s. */
  planMelody(
    notes: MelodyNote[],
    key: Key,
    mode: Mode,
    instrument: Instrument,
    octaveReference?: OctaveReference,
    t0?: number,
  ): TonePlan[];

  accountSettingRanges(): AccountSettingRange[];
  defaultAccountSettings(): AccountSettingsRecord;

  loadSettingsRecord(stored: string | null): SettingsRecord;
  saveSettingsRecord(record: SettingsRecord): string;

  /** Whole percent of right answers, halves rounded up; 0 when none was right. */
  successRate(exercises: number, attempts: number): number;
  /** Most missed first; ties keep the order of the object's keys (their first miss). */
  sortMissedDegrees(mistakes: Partial<Record<Degree, number>>): { degree: Degree; count: number }[];

  SessionEngine: SessionEngineConstructor;
  /** "ear-training-parameters": the Settings record. */
  readonly parametersStorageKey: string;
  /** "ear-training-level-lesson": the curriculum position. */
  readonly positionStorageKey: string;

  HeldNoteListener: HeldNoteListenerConstructor;
  /** The degree of the mode a MIDI note's pitch class names in the key, in any octave; the tonic is "Do". */
  degreeOfPitch(midi: number, key: Key, mode: Mode): Exclude<Degree, 'HighDo'> | null;
  /** What a sung or played note answers; null when its pitch class is no degree of `lessonDegrees`. */
  answerForPitch(midi: number, key: Key, mode: Mode, lessonDegrees: Degree[]): Exclude<Degree, 'HighDo'> | null;
  // A pitch class named in the key as the note buttons name degrees ("Mi♭", "Fa♯", "F#").
  pitchLabel(midi: number, key: Key, mode: Mode, nomenclature: Nomenclature): string;

  progressView(summary: unknown, nomenclature: string): ProgressView;
  ratingOf(successPercentage: number): Rating;
  ratingTextKey(rating: Rating): RatingTextKey;
  dailyChart(daily: unknown): DailyChart;
  degreeTable(byDegree: unknown): DegreeTable;
  melodyCard(melodies: unknown): MelodyCard;

  /** The rows of GET "/api/classes/{id}/students", read leniently. */
  classRosterView(body: unknown): ClassRosterView;
  /** Whether a typed class name, trimmed, has 1 to classNameMaxChars characters (code points) and no control character. */
  classNameFits(name: string): boolean;
  /** The body of GET "/api/classes/{id}/degrees" as a heat map, read leniently. */
  classHeatMap(body: unknown): ClassHeatMap;

  /** The teacher's GET "/api/classes/{id}/assignments", read leniently. */
  classAssignmentsView(body: unknown, nowMs: number): ClassAssignmentsView;
  /** GET "/api/assignments": what is open, and which of `openBefore` are now finished. */
  studentAssignmentsView(body: unknown, nowMs: number, openBefore: number[]): StudentAssignmentsView;
  /** Offsets east of UTC at each instant (`-new Date(ms).getTimezoneOffset()`). */
  dueInWords(dueMs: number, nowMs: number, dueOffsetMinutes: number, nowOffsetMinutes: number): RelativeTime;
  assignmentLimits(): AssignmentLimits;
  /** The figures the server's refusals name, under the placeholders of their texts. */
  requestLimits(): RequestLimits;
}

export interface RequestLimits {
  minPasswordChars: number;
  maxUsernameChars: number;
  classNameMaxChars: number;
  /** The accents one letter of a name may carry; the server refuses more. */
  maxAccents: number;
  maxClassesTaught: number;
  maxClassMembers: number;
  joinCodeLength: number;
  joinCodeAlphabet: string;
  statsDays: number;
  tzOffsetStepMinutes: number;
  maxTzOffsetMinutes: number;
}

declare function createPimlowCore(overrides?: object): Promise<PimlowCore>;
export default createPimlowCore;
