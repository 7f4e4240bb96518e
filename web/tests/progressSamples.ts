// Bodies of GET "/api/results" and "/api/results/stats", shared by the parity test (the native core
// must read them alike) and the wire-shape test (what the module makes of them must fit the declared
// types). Beside what the server sends, they hold what it never should: the core reads it leniently.

export const summaries: unknown[] = [
  {
    summary: [
      { level: 1, successPercentage: 96 },
      { level: 2, successPercentage: 69.5 },
      { level: '3', successPercentage: 100 },
    ],
    summaryByMode: [
      { mode: 'major', exercises: 40, successPercentage: 96, avgResponseTimeMs: 2449 },
      { mode: 'minor', exercises: 3, successPercentage: 69.5, avgResponseTimeMs: null },
      { mode: 'lydian', exercises: 1, successPercentage: 100, avgResponseTimeMs: 2451 },
    ],
    summaryByLesson: [
      {
        mode: 'major',
        lesson: 3,
        key: 'F#',
        exercises: 20,
        successPercentage: 80,
        avgResponseTimeMs: 800,
        mastered: true,
      },
      {
        mode: 'minor',
        lesson: 1,
        key: null,
        exercises: 3,
        successPercentage: 69.5,
        avgResponseTimeMs: null,
        mastered: false,
      },
      { mode: 'unspecified', lesson: 2, key: 'Db', exercises: 1, successPercentage: 100, mastered: false },
      { mode: 'augmented', lesson: null, key: 'Bb', exercises: 2, successPercentage: 70, mastered: 'yes' },
      7,
    ],
    recent: [
      {
        id: 9,
        createdAt: '2026-03-05T15:07:00.000Z',
        level: 4,
        note: 'HighDo',
        key: 'C',
        mode: 'diminished',
        octaves: 'all',
        correct: true,
        timedOut: false,
      },
      {
        id: 8,
        createdAt: '2026-03-05T15:06:00.000Z',
        level: 1,
        note: 'Sol',
        octaves: 3,
        correct: false,
        timedOut: true,
      },
      { id: 7, createdAt: 5, note: 'Re', key: '', correct: false, timedOut: false },
      {
        id: 6,
        createdAt: '2026-03-05T15:05:00.000Z',
        level: 2,
        note: 'Do',
        key: 'Eb',
        mode: 'minor',
        octaves: '1',
        correct: false,
        timedOut: false,
        notes: ['Do', 'Mi', 'HighDo', 4],
        noteSuccesses: [true, false, true, true],
        correctNotes: 3,
      },
    ],
  },
  { summary: [], summaryByMode: {}, summaryByLesson: null, recent: 'none' },
  null,
];

export const dailies: unknown[] = [
  [
    { date: '2026-12-10', mode: 'major', exercises: 4, successes: 3 },
    { date: '2026-12-12', mode: 'major', exercises: 2, successes: 2 },
    { date: '2026-12-12', mode: 'minor', exercises: 3, successes: 5 },
    { date: '2026-12-12', mode: 'major', exercises: 1, successes: 0 },
    { date: '2026-04-31', mode: 'minor', exercises: 1, successes: 1 },
    { date: '2026-12-11', mode: 'lydian', exercises: 0, successes: 0 },
  ],
  [{ date: '2026-12-10', mode: 'major', exercises: 3, successes: 3 }],
  'none',
];

export const byDegrees: unknown[] = [
  [
    { mode: 'minor', note: 'Mi', exercises: 5, successes: 4 },
    { mode: 'major', note: 'HighDo', exercises: 2, successes: 2 },
    { mode: 'major', note: 'Do', exercises: 10, successes: 6 },
    { mode: 'major', note: 'Ut', exercises: 1, successes: 1 },
  ],
  [],
];

// The `melodies` of GET "/api/results/stats".
export const melodyDailies: unknown[] = [
  [
    { date: '2026-12-10', notes: 3, exercises: 4, successes: 1, correctNotes: 8 },
    { date: '2026-12-10', notes: 2, exercises: 2, successes: 2, correctNotes: 4 },
    { date: '2026-12-12', notes: 3, exercises: 2, successes: 2, correctNotes: 6 },
    { date: '2026-12-12', notes: 5, exercises: 1, successes: 0, correctNotes: 3 },
    { date: '2026-12-12', notes: 1, exercises: 1, successes: 1, correctNotes: 1 },
    { date: '2026-02-30', notes: 2, exercises: 1, successes: 1, correctNotes: 2 },
  ],
  [{ date: '2026-12-10', notes: 4, exercises: 1, successes: 1, correctNotes: 4 }],
  undefined,
];

// Bodies of GET "/api/classes/{id}/students".
export const rosters: unknown[] = [
  {
    students: [
      {
        userId: 3,
        username: 'Ana',
        overallRating: 'keepTraining',
        exercisesLast7Days: 12,
        lastPracticeAt: '2026-03-05T15:07:00.000Z',
        weakestDegrees: [
          { note: 'Fa', successPercentage: 40, exercises: 5 },
          { note: 'HighDo', successPercentage: 80, exercises: 10 },
        ],
      },
      {
        userId: 9,
        username: 'Ben',
        overallRating: 'noData',
        exercisesLast7Days: 0,
        lastPracticeAt: null,
        weakestDegrees: [],
      },
      {
        userId: 4,
        username: 7,
        overallRating: 'superb',
        exercisesLast7Days: -2,
        lastPracticeAt: false,
        weakestDegrees: [{ note: 'Ti' }, { note: 'Mi', successPercentage: 140 }, 5],
      },
      { username: 'no id' },
      'not a row',
    ],
  },
  { students: 'none' },
  null,
];

// Bodies of GET "/api/classes/{id}/degrees".
export const classDegrees: unknown[] = [
  {
    days: 30,
    byDegree: [
      { mode: 'major', note: 'Do', exercises: 20, successes: 19 },
      { mode: 'major', note: 'Mi', exercises: 10, successes: 4 },
      { mode: 'minor', note: 'Sol', exercises: 8, successes: 6 },
      { mode: 'major', note: 'Ti', exercises: 3, successes: 1 },
    ],
  },
  { days: 'thirty', byDegree: 'none' },
  null,
];

const progress = (exercises: number, successPercentage: number, state: string, completedAt: string | null = null) => ({
  exercises,
  successPercentage,
  state,
  completedAt,
});

// The teacher's GET "/api/classes/{id}/assignments", and a student's GET "/api/assignments".
export const classAssignments: unknown[] = [
  {
    assignments: [
      {
        id: 4,
        classId: 7,
        title: 'Scales',
        level: 1,
        lesson: 4,
        exercises: 2,
        minSuccessPercent: 50,
        setAt: '2026-02-23T17:30:00.000Z',
        due: '2026-02-26T17:30:00.000Z',
        counts: { notStarted: 0, inProgress: 0, done: 0, late: 1, missed: 2 },
        students: [
          { userId: 11, username: 'Ana', progress: progress(0, 0, 'missed') },
          { userId: 12, username: 'Ben', progress: progress(2, 100, 'late', '2026-02-26T18:30:00.000Z') },
          { userId: 0, username: 'no id' },
        ],
      },
      {
        id: 5,
        classId: 7,
        title: null,
        level: 9,
        lesson: '2',
        due: '2026-03-12T18:00:00+01:00',
        counts: { done: -1 },
        students: [{ userId: 13, progress: { state: 'finished' } }],
      },
      { id: 6, due: 'soon' },
    ],
  },
  { assignments: 'none' },
];
export const ownAssignments: unknown[] = [
  {
    assignments: [
      {
        id: 1,
        classId: 7,
        title: null,
        level: 2,
        lesson: 3,
        exercises: 30,
        minSuccessPercent: 80,
        setAt: '2026-03-01T09:00:00.000Z',
        due: '2026-03-06T17:00:00.000Z',
        className: 'Choir',
        teacher: 'Tess',
        progress: progress(12, 75, 'inProgress'),
      },
      {
        id: 2,
        classId: 7,
        title: 'Triads',
        level: 1,
        lesson: 1,
        exercises: 10,
        minSuccessPercent: 70,
        setAt: '2026-03-01T09:00:00.000Z',
        due: '2026-03-04T17:00:00.000Z',
        className: 'Choir',
        teacher: 'Tess',
        progress: progress(10, 90, 'done', '2026-03-03T10:00:00.000Z'),
      },
      {
        id: 3,
        classId: 8,
        title: 'Old',
        level: 1,
        lesson: 2,
        exercises: 10,
        minSuccessPercent: 70,
        setAt: '2026-02-01T09:00:00.000Z',
        due: '2026-03-01T17:00:00.000Z',
        className: 'Theory',
        teacher: 'Olga',
        progress: progress(3, 33, 'missed'),
      },
    ],
  },
  { assignments: null },
];
