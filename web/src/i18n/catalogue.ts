// Every word the interface shows, in each language. Screens look texts up by key through `t`;
// placeholders such as {count} are filled by the screen that shows the text.

export const LANGUAGES = ['en', 'it', 'pt'] as const;
export type Lang = (typeof LANGUAGES)[number];

export const catalogue = {
  yourProgress: {
    en: 'Your Progress',
    it: 'Your Progress',
    pt: 'Your Progress',
  },
  userManual: {
    en: 'User Manual',
    it: 'User Manual',
    pt: 'User Manual',
  },
  settings: {
    en: 'Settings',
    it: 'Settings',
    pt: 'Settings',
  },
  logOut: {
    en: 'Log Out',
    it: 'Esci',
    pt: 'Sair',
  },
  logInRegister: {
    en: 'Log In / Register',
    it: 'Log In / Register',
    pt: 'Log In / Register',
  },
  hi: {
    en: 'Hi',
    it: 'Hi',
    pt: 'Hi',
  },
  earTrainingExercise: {
    en: 'Ear Training Exercise',
    it: 'Ear Training Exercise',
    pt: 'Ear Training Exercise',
  },
  exerciseInstructions: {
    en: 'Listen to the chord followed by a single note, then click on the note you hear.',
    it: 'Listen to the chord followed by a single note, then click on the note you hear.',
    pt: 'Listen to the chord followed by a single note, then click on the note you hear.',
  },
  keyboardShortcuts: {
    en: 'Keyboard shortcuts',
    it: 'Keyboard shortcuts',
    pt: 'Keyboard shortcuts',
  },
  practiceSessionBanner: {
    en: 'Practice Session — focusing on',
    it: 'Practice Session — focusing on',
    pt: 'Practice Session — focusing on',
  },
  shortcutFor: {
    en: 'for',
    it: 'for',
    pt: 'for',
  },
  selectLevelPrompt: {
    en: 'Choose a level on the left, then hit Start when you’re ready.',
    it: 'Choose a level on the left, then hit Start when you’re ready.',
    pt: 'Choose a level on the left, then hit Start when you’re ready.',
  },
  start: {
    en: 'Start',
    it: 'Start',
    pt: 'Start',
  },
  rePlay: {
    en: 'Re-Play',
    it: 'Re-Play',
    pt: 'Re-Play',
  },
  answer: {
    en: 'Answer',
    it: 'Answer',
    pt: 'Answer',
  },
  incorrectTryAgain: {
    en: 'Incorrect, try again!',
    it: 'Incorrect, try again!',
    pt: 'Incorrect, try again!',
  },
  continueLabel: {
    en: 'Continue',
    it: 'Continue',
    pt: 'Continue',
  },
  quit: {
    en: 'Quit',
    it: 'Esci',
    pt: 'Sair',
  },
  exercisesCompleted: {
    en: 'Exercises completed',
    it: 'Exercises completed',
    pt: 'Exercises completed',
  },
  totalAttempts: {
    en: 'Total attempts',
    it: 'Total attempts',
    pt: 'Total attempts',
  },
  session: {
    en: 'Session',
    it: 'Session',
    pt: 'Session',
  },
  interval: {
    en: 'Interval',
    it: 'Interval',
    pt: 'Interval',
  },
  playInterval: {
    en: 'Play Interval',
    it: 'Play Interval',
    pt: 'Play Interval',
  },
  scoredSessionComplete: {
    en: 'Scored Session Complete!',
    it: 'Scored Session Complete!',
    pt: 'Scored Session Complete!',
  },
  sessionSummary: {
    en: 'You completed {count} exercises at {level}: {correct} correct, {attempts} total attempts.',
    it: 'Hai completato {count} esercizi al {level}: {correct} corretti, {attempts} tentativi totali.',
    pt: 'Você completou {count} exercícios no {level}: {correct} corretos, {attempts} tentativas totais.',
  },
  seeResults: {
    en: 'See Results',
    it: 'See Results',
    pt: 'See Results',
  },
  level: {
    en: 'Level',
    it: 'Level',
    pt: 'Level',
  },
  lesson: {
    en: 'Lesson',
    it: 'Lesson',
    pt: 'Lesson',
  },
  lessonLocked: {
    en: 'Locked — master the previous lesson first',
    it: 'Locked — master the previous lesson first',
    pt: 'Locked — master the previous lesson first',
  },
  soundInstrument: {
    en: 'Sound Instrument',
    it: 'Sound Instrument',
    pt: 'Sound Instrument',
  },
  instrumentPiano: {
    en: 'Piano',
    it: 'Piano',
    pt: 'Piano',
  },
  instrumentGuitar: {
    en: 'Guitar',
    it: 'Chitarra',
    pt: 'Violão',
  },
  instrumentViolin: {
    en: 'Violin',
    it: 'Violin',
    pt: 'Violin',
  },
  instrumentOrgan: {
    en: 'Organ',
    it: 'Organ',
    pt: 'Organ',
  },
  chordVolume: {
    en: 'Reference Sound Volume',
    it: 'Reference Sound Volume',
    pt: 'Reference Sound Volume',
  },
  chordVolumeHelp: {
    en: 'Boost this if the reference sound is hard to hear, especially on phone speakers.',
    it: 'Boost this if the reference sound is hard to hear, especially on phone speakers.',
    pt: 'Boost this if the reference sound is hard to hear, especially on phone speakers.',
  },
  referenceSound: {
    en: 'Reference Sound',
    it: 'Reference Sound',
    pt: 'Reference Sound',
  },
  referenceSoundChord: {
    en: 'Chord',
    it: 'Chord',
    pt: 'Chord',
  },
  referenceSoundTonic: {
    en: 'Tonic Note Only',
    it: 'Tonic Note Only',
    pt: 'Tonic Note Only',
  },
  referenceSoundNone: {
    en: 'No Sound',
    it: 'No Sound',
    pt: 'No Sound',
  },
  octaveReference: {
    en: 'Octave Reference',
    it: 'Octave Reference',
    pt: 'Octave Reference',
  },
  octaveReferenceHelp: {
    en: 'The pitch "Do" is anchored to: C3 is near a guitar\'s low open string; C4 is one octave higher (middle C).',
    it: 'The pitch "Do" is anchored to: C3 is near a guitar\'s low open string; C4 is one octave higher (middle C).',
    pt: 'The pitch "Do" is anchored to: C3 is near a guitar\'s low open string; C4 is one octave higher (middle C).',
  },
  playbackScaleOnError: {
    en: 'Playback Scale on Error',
    it: 'Playback Scale on Error',
    pt: 'Playback Scale on Error',
  },
  playbackScaleOnErrorHelp: {
    en: 'On a wrong answer, play the scale up to the correct note and move on (counted as an error), instead of replaying just that note so you can retry.',
    it: 'On a wrong answer, play the scale up to the correct note and move on (counted as an error), instead of replaying just that note so you can retry.',
    pt: 'On a wrong answer, play the scale up to the correct note and move on (counted as an error), instead of replaying just that note so you can retry.',
  },
  incorrectScalePlayed: {
    en: 'Incorrect — here’s the scale up to the correct note.',
    it: 'Incorrect — here’s the scale up to the correct note.',
    pt: 'Incorrect — here’s the scale up to the correct note.',
  },
  correctAnswerFeedback: {
    en: 'Correct!',
    it: 'Correct!',
    pt: 'Correct!',
  },
  anonymousNoProgressLockNotice: {
    en: 'You are not logged in: your results won’t be saved and every Lesson is open to try, ungraded. Log in or register to track progress and unlock Lessons as you master each one.',
    it: 'You are not logged in: your results won’t be saved and every Lesson is open to try, ungraded. Log in or register to track progress and unlock Lessons as you master each one.',
    pt: 'You are not logged in: your results won’t be saved and every Lesson is open to try, ungraded. Log in or register to track progress and unlock Lessons as you master each one.',
  },
  loggedInProgressionNotice: {
    en: 'As a registered user, you must Master a Lesson (score 95%+ in a scored session) to unlock the next one, and master a Level’s last Lesson to unlock the next Level.',
    it: 'As a registered user, you must Master a Lesson (score 95%+ in a scored session) to unlock the next one, and master a Level’s last Lesson to unlock the next Level.',
    pt: 'As a registered user, you must Master a Lesson (score 95%+ in a scored session) to unlock the next one, and master a Level’s last Lesson to unlock the next Level.',
  },
  intervalUnison: {
    en: 'Unison',
    it: 'Unisono',
    pt: 'Uníssono',
  },
  intervalMinor2nd: {
    en: 'Minor 2nd',
    it: 'Seconda Minore',
    pt: 'Segunda Menor',
  },
  intervalMajor2nd: {
    en: 'Major 2nd',
    it: 'Seconda Maggiore',
    pt: 'Segunda Maior',
  },
  intervalMinor3rd: {
    en: 'Minor 3rd',
    it: 'Terza Minore',
    pt: 'Terça Menor',
  },
  intervalMajor3rd: {
    en: 'Major 3rd',
    it: 'Terza Maggiore',
    pt: 'Terça Maior',
  },
  intervalPerfect4th: {
    en: 'Perfect 4th',
    it: 'Quarta Giusta',
    pt: 'Quarta Justa',
  },
  intervalTritone: {
    en: 'Tritone',
    it: 'Tritono',
    pt: 'Trítono',
  },
  intervalPerfect5th: {
    en: 'Perfect 5th',
    it: 'Quinta Giusta',
    pt: 'Quinta Justa',
  },
  intervalMinor6th: {
    en: 'Minor 6th',
    it: 'Sesta Minore',
    pt: 'Sexta Menor',
  },
  intervalMajor6th: {
    en: 'Major 6th',
    it: 'Sesta Maggiore',
    pt: 'Sexta Maior',
  },
  intervalMinor7th: {
    en: 'Minor 7th',
    it: 'Settima Minore',
    pt: 'Sétima Menor',
  },
  intervalMajor7th: {
    en: 'Major 7th',
    it: 'Settima Maggiore',
    pt: 'Sétima Maior',
  },
  intervalOctave: {
    en: 'Octave',
    it: 'Ottava',
    pt: 'Oitava',
  },
  defaultLevel: {
    en: 'Default Level',
    it: 'Default Level',
    pt: 'Default Level',
  },
  iterationsPerLevel: {
    en: 'Iterations per Level (to be scored)',
    it: 'Iterations per Level (to be scored)',
    pt: 'Iterations per Level (to be scored)',
  },
  iterationsHelp: {
    en: 'A scored session ends after this many exercises at the current level.',
    it: 'A scored session ends after this many exercises at the current level.',
    pt: 'A scored session ends after this many exercises at the current level.',
  },
  responseTime: {
    en: 'Response Time (seconds)',
    it: 'Response Time (seconds)',
    pt: 'Response Time (seconds)',
  },
  responseTimeHelp: {
    en: 'How long you have to answer before an exercise is scored as missed.',
    it: 'How long you have to answer before an exercise is scored as missed.',
    pt: 'How long you have to answer before an exercise is scored as missed.',
  },
  noteNomenclature: {
    en: 'Note Nomenclature',
    it: 'Note Nomenclature',
    pt: 'Note Nomenclature',
  },
  nomenclatureLatin: {
    en: 'Latin (Do, Re, Mi...)',
    it: 'Latina (Do, Re, Mi...)',
    pt: 'Latina (Do, Ré, Mi...)',
  },
  nomenclatureLatinMono: {
    en: 'Latin – Mono-Syllable (De, Ri, Fo, Sa, Li)',
    it: 'Latin – Mono-Syllable (De, Ri, Fo, Sa, Li)',
    pt: 'Latin – Mono-Syllable (De, Ri, Fo, Sa, Li)',
  },
  nomenclatureAnglo: {
    en: 'Anglo (C, D, E...)',
    it: 'Anglo (C, D, E...)',
    pt: 'Anglo (C, D, E...)',
  },
  saveSettings: {
    en: 'Save Settings',
    it: 'Save Settings',
    pt: 'Save Settings',
  },
  saving: {
    en: 'Saving…',
    it: 'Saving…',
    pt: 'Saving…',
  },
  settingsSaved: {
    en: 'Settings saved!',
    it: 'Settings saved!',
    pt: 'Settings saved!',
  },
  loadingSettings: {
    en: 'Loading settings…',
    it: 'Loading settings…',
    pt: 'Loading settings…',
  },
  logIn: {
    en: 'Log In',
    it: 'Log In',
    pt: 'Log In',
  },
  createAccount: {
    en: 'Create an Account',
    it: 'Create an Account',
    pt: 'Create an Account',
  },
  username: {
    en: 'Username',
    it: 'Username',
    pt: 'Username',
  },
  password: {
    en: 'Password',
    it: 'Password',
    pt: 'Password',
  },
  createAccountButton: {
    en: 'Create Account',
    it: 'Create Account',
    pt: 'Create Account',
  },
  pleaseWait: {
    en: 'Please wait…',
    it: 'Please wait…',
    pt: 'Please wait…',
  },
  noAccountYet: {
    en: 'Don’t have an account?',
    it: 'Don’t have an account?',
    pt: 'Don’t have an account?',
  },
  register: {
    en: 'Register',
    it: 'Register',
    pt: 'Register',
  },
  alreadyHaveAccount: {
    en: 'Already have an account?',
    it: 'Already have an account?',
    pt: 'Already have an account?',
  },
  somethingWentWrong: {
    en: 'Something went wrong',
    it: 'Something went wrong',
    pt: 'Something went wrong',
  },
  loading: {
    en: 'Loading…',
    it: 'Loading…',
    pt: 'Loading…',
  },
  noExercisesYet: {
    en: 'No exercises completed yet. Start training to see your progress!',
    it: 'No exercises completed yet. Start training to see your progress!',
    pt: 'No exercises completed yet. Start training to see your progress!',
  },
  byMode: {
    en: 'By Mode',
    it: 'By Mode',
    pt: 'By Mode',
  },
  byLesson: {
    en: 'By Lesson',
    it: 'By Lesson',
    pt: 'By Lesson',
  },
  modeUnspecified: {
    en: 'Unspecified',
    it: 'Unspecified',
    pt: 'Unspecified',
  },
  exercises: {
    en: 'Exercises',
    it: 'Exercises',
    pt: 'Exercises',
  },
  successRate: {
    en: 'Success Rate',
    it: 'Success Rate',
    pt: 'Success Rate',
  },
  avgResponse: {
    en: 'Avg Response',
    it: 'Avg Response',
    pt: 'Avg Response',
  },
  recentExercises: {
    en: 'Recent Exercises',
    it: 'Recent Exercises',
    pt: 'Recent Exercises',
  },
  correct: {
    en: 'Correct',
    it: 'Correct',
    pt: 'Correct',
  },
  timedOut: {
    en: 'Timed out',
    it: 'Timed out',
    pt: 'Timed out',
  },
  incorrect: {
    en: 'Incorrect',
    it: 'Incorrect',
    pt: 'Incorrect',
  },
  loginRequiredForProgress: {
    en: 'Progress tracking is only available for registered users. Please log in or create an account to see your results.',
    it: 'Progress tracking is only available for registered users. Please log in or create an account to see your results.',
    pt: 'Progress tracking is only available for registered users. Please log in or create an account to see your results.',
  },
  rating: {
    en: 'Rating',
    it: 'Rating',
    pt: 'Rating',
  },
  overallRating: {
    en: 'Overall Rating',
    it: 'Overall Rating',
    pt: 'Overall Rating',
  },
  ratingMastered: {
    en: 'Mastered',
    it: 'Mastered',
    pt: 'Mastered',
  },
  ratingKeepTraining: {
    en: 'Keep Training',
    it: 'Keep Training',
    pt: 'Keep Training',
  },
  ratingNovice: {
    en: 'Novice',
    it: 'Novice',
    pt: 'Novice',
  },
  ratingNoData: {
    en: 'No data',
    it: 'No data',
    pt: 'No data',
  },
  exportPdf: {
    en: 'Export to PDF',
    it: 'Export to PDF',
    pt: 'Export to PDF',
  },
  octaveAbbrev: {
    en: 'oct',
    it: 'ott',
    pt: 'oit',
  },
  exerciseSummary: {
    en: 'Exercise Summary',
    it: 'Exercise Summary',
    pt: 'Exercise Summary',
  },
  totalExercisesCompleted: {
    en: 'Total exercises completed',
    it: 'Total exercises completed',
    pt: 'Total exercises completed',
  },
  totalAttemptsMade: {
    en: 'Total attempts made',
    it: 'Total attempts made',
    pt: 'Total attempts made',
  },
  perfectScore: {
    en: 'Perfect score! You’re ready for the next level!',
    it: 'Perfect score! You’re ready for the next level!',
    pt: 'Perfect score! You’re ready for the next level!',
  },
  keepPracticing: {
    en: 'Keep practicing! Try to achieve 100% success rate before moving to the next level.',
    it: 'Keep practicing! Try to achieve 100% success rate before moving to the next level.',
    pt: 'Keep practicing! Try to achieve 100% success rate before moving to the next level.',
  },
  returnHome: {
    en: 'Return to Training Page',
    it: 'Return to Training Page',
    pt: 'Return to Training Page',
  },
  mistakenNotesHeading: {
    en: 'Notes You Missed',
    it: 'Notes You Missed',
    pt: 'Notes You Missed',
  },
  practiceMistakenNotesBtn: {
    en: 'Practice Mistaken Notes',
    it: 'Practice Mistaken Notes',
    pt: 'Practice Mistaken Notes',
  },
  continuePracticingBtn: {
    en: 'Continue Practicing Mistaken Notes',
    it: 'Continue Practicing Mistaken Notes',
    pt: 'Continue Practicing Mistaken Notes',
  },
  returnToLessonBtn: {
    en: 'Return to Lesson',
    it: 'Return to Lesson',
    pt: 'Return to Lesson',
  },
  backToTraining: {
    en: 'Back to Training',
    it: 'Back to Training',
    pt: 'Back to Training',
  },
  seeYourProgress: {
    en: 'See Your Progress',
    it: 'See Your Progress',
    pt: 'See Your Progress',
  },
  userManualTitle: {
    en: 'User Manual',
    it: 'User Manual',
    pt: 'User Manual',
  },
  whyEarTraining: {
    en: 'Why Ear Training?',
    it: 'Why Ear Training?',
    pt: 'Why Ear Training?',
  },
  whyEarTrainingBody: {
    en: 'Ear training is the process of developing your ear to recognize musical elements such as intervals, chords, rhythms, and melodies. By training your ear, you’ll be able to improve your musical memory, transcribe songs more easily, understand music theory concepts better, enhance your improvisation skills, and play music by ear. Ear training is essential for any musician regardless of the instrument you play or your musical style.',
    it: 'Ear training is the process of developing your ear to recognize musical elements such as intervals, chords, rhythms, and melodies. By training your ear, you’ll be able to improve your musical memory, transcribe songs more easily, understand music theory concepts better, enhance your improvisation skills, and play music by ear. Ear training is essential for any musician regardless of the instrument you play or your musical style.',
    pt: 'Ear training is the process of developing your ear to recognize musical elements such as intervals, chords, rhythms, and melodies. By training your ear, you’ll be able to improve your musical memory, transcribe songs more easily, understand music theory concepts better, enhance your improvisation skills, and play music by ear. Ear training is essential for any musician regardless of the instrument you play or your musical style.',
  },
  understandingNotes: {
    en: 'Understanding Notes',
    it: 'Understanding Notes',
    pt: 'Understanding Notes',
  },
  understandingNotesBody: {
    en: 'Notes are the building blocks of music. In Western music, there are 12 unique notes in an octave. In this application, we use the Latin notation system (Do, Re, Mi) instead of the Anglo-Saxon (C, D, E): Do = C, Re = D, Mi = E, Fa = F, Sol = G, La = A, Si/Ti = B. The beginner exercises focus on three key notes: Do (the tonic), Fa (the fourth), and Sol (the fifth). Higher levels add Mi, La, Re, and Si.',
    it: 'Notes are the building blocks of music. In Western music, there are 12 unique notes in an octave. In this application, we use the Latin notation system (Do, Re, Mi) instead of the Anglo-Saxon (C, D, E): Do = C, Re = D, Mi = E, Fa = F, Sol = G, La = A, Si/Ti = B. The beginner exercises focus on three key notes: Do (the tonic), Fa (the fourth), and Sol (the fifth). Higher levels add Mi, La, Re, and Si.',
    pt: 'Notes are the building blocks of music. In Western music, there are 12 unique notes in an octave. In this application, we use the Latin notation system (Do, Re, Mi) instead of the Anglo-Saxon (C, D, E): Do = C, Re = D, Mi = E, Fa = F, Sol = G, La = A, Si/Ti = B. The beginner exercises focus on three key notes: Do (the tonic), Fa (the fourth), and Sol (the fifth). Higher levels add Mi, La, Re, and Si.',
  },
  intervalsTopic: {
    en: 'Intervals',
    it: 'Intervals',
    pt: 'Intervals',
  },
  intervalsBody: {
    en: 'An interval is the distance between two notes. The smallest interval in Western music is a semitone or half step. Common intervals include: Unison (same note), Minor 2nd, Major 2nd, Minor 3rd, Major 3rd, Perfect 4th, Perfect 5th, and Octave. Recognizing intervals is a fundamental skill in ear training.',
    it: 'An interval is the distance between two notes. The smallest interval in Western music is a semitone or half step. Common intervals include: Unison (same note), Minor 2nd, Major 2nd, Minor 3rd, Major 3rd, Perfect 4th, Perfect 5th, and Octave. Recognizing intervals is a fundamental skill in ear training.',
    pt: 'An interval is the distance between two notes. The smallest interval in Western music is a semitone or half step. Common intervals include: Unison (same note), Minor 2nd, Major 2nd, Minor 3rd, Major 3rd, Perfect 4th, Perfect 5th, and Octave. Recognizing intervals is a fundamental skill in ear training.',
  },
  chordsTopic: {
    en: 'Chords',
    it: 'Chords',
    pt: 'Chords',
  },
  trainingParameters: {
    en: 'Training Parameters',
    it: 'Training Parameters',
    pt: 'Training Parameters',
  },
  numberOfOctaves: {
    en: 'Number of Octaves',
    it: 'Number of Octaves',
    pt: 'Number of Octaves',
  },
  octavesAll: {
    en: 'All',
    it: 'All',
    pt: 'All',
  },
  keySelection: {
    en: 'Key',
    it: 'Key',
    pt: 'Key',
  },
  modeSelection: {
    en: 'Mode',
    it: 'Mode',
    pt: 'Mode',
  },
  chordModeMajor: {
    en: 'Major',
    it: 'Maggiore',
    pt: 'Maior',
  },
  chordModeMinor: {
    en: 'Minor',
    it: 'Minore',
    pt: 'Menor',
  },
  chordModeDominant7: {
    en: 'Dominant 7',
    it: 'Settima di Dominante',
    pt: 'Dominante 7',
  },
  chordModeAugmented: {
    en: 'Augmented',
    it: 'Aumentato',
    pt: 'Aumentado',
  },
  chordModeDiminished: {
    en: 'Diminished',
    it: 'Diminuito',
    pt: 'Diminuto',
  },
  cancel: {
    en: 'Cancel',
    it: 'Cancel',
    pt: 'Cancel',
  },
  saveAndExit: {
    en: 'Save and Exit',
    it: 'Save and Exit',
    pt: 'Save and Exit',
  },
  chordsBody: {
    en: 'A chord is a group of three or more notes played together. The most basic chord is a triad, which consists of three notes. Common chord types include major, minor, augmented, and diminished triads, plus seventh chords. In these exercises, we start with a C major chord (Do-Mi-Sol) to establish the tonal center.',
    it: 'A chord is a group of three or more notes played together. The most basic chord is a triad, which consists of three notes. Common chord types include major, minor, augmented, and diminished triads, plus seventh chords. In these exercises, we start with a C major chord (Do-Mi-Sol) to establish the tonal center.',
    pt: 'A chord is a group of three or more notes played together. The most basic chord is a triad, which consists of three notes. Common chord types include major, minor, augmented, and diminished triads, plus seventh chords. In these exercises, we start with a C major chord (Do-Mi-Sol) to establish the tonal center.',
  },
  accountsAndProgressTopic: {
    en: 'Accounts & Progress',
    it: 'Accounts & Progress',
    pt: 'Accounts & Progress',
  },
  accountsAndProgressBody: {
    en: 'You can use the app without an account: every Level and Lesson is open to try, but your results aren’t saved anywhere and nothing is locked. Registering (free) adds progress tracking (see Your Progress) and a locked, structured path through the material: each Level corresponds to a mode (Major, Minor, Dominant7, Diminished, Augmented) trained in that order, and each Level has 6 Lessons that build up the note set and pitch range step by step. As a registered user, you must score 95% or better on a scored session ("Mastered") in a Lesson to unlock the next one, and master a Level’s last Lesson to unlock the next Level’s first Lesson. A locked Lesson shows a lock icon in the left-hand menu and can’t be selected until the one before it is mastered.',
    it: 'You can use the app without an account: every Level and Lesson is open to try, but your results aren’t saved anywhere and nothing is locked. Registering (free) adds progress tracking (see Your Progress) and a locked, structured path through the material: each Level corresponds to a mode (Major, Minor, Dominant7, Diminished, Augmented) trained in that order, and each Level has 6 Lessons that build up the note set and pitch range step by step. As a registered user, you must score 95% or better on a scored session ("Mastered") in a Lesson to unlock the next one, and master a Level’s last Lesson to unlock the next Level’s first Lesson. A locked Lesson shows a lock icon in the left-hand menu and can’t be selected until the one before it is mastered.',
    pt: 'You can use the app without an account: every Level and Lesson is open to try, but your results aren’t saved anywhere and nothing is locked. Registering (free) adds progress tracking (see Your Progress) and a locked, structured path through the material: each Level corresponds to a mode (Major, Minor, Dominant7, Diminished, Augmented) trained in that order, and each Level has 6 Lessons that build up the note set and pitch range step by step. As a registered user, you must score 95% or better on a scored session ("Mastered") in a Lesson to unlock the next one, and master a Level’s last Lesson to unlock the next Level’s first Lesson. A locked Lesson shows a lock icon in the left-hand menu and can’t be selected until the one before it is mastered.',
  },
  masteryRulesTopic: {
    en: 'How Lesson Mastery Is Calculated',
    it: 'How Lesson Mastery Is Calculated',
    pt: 'How Lesson Mastery Is Calculated',
  },
  masteryRulesBody: {
    en: 'A Lesson is marked "Mastered" (unlocking the next one) as soon as EITHER of these is true: (1) your lifetime cumulative success rate for that Lesson reaches 95% or better, counting every exercise you have ever done in it; or (2) your most recent exercises show a strong enough run on their own -- 10 exercises in a row with zero errors, OR your last 15 exercises with at most 1 error, OR your last 20 exercises with at most 2 errors. The second path exists because a cumulative average is unforgiving: the more exercises you have logged in a Lesson, the more perfect exercises in a row it takes to drag a low average back up to 95%, to the point where it can become practically unreachable even once you have genuinely learned the material. A strong recent run is its own solid proof of mastery, independent of how rocky an earlier stretch was. The "Exercises" count in Your Progress always reflects every exercise you have ever done in that Lesson; "Success Rate" shows whichever of the two measures above actually applies -- the recent-run rate once you have mastered a Lesson that way, otherwise your lifetime cumulative rate.',
    it: 'A Lesson is marked "Mastered" (unlocking the next one) as soon as EITHER of these is true: (1) your lifetime cumulative success rate for that Lesson reaches 95% or better, counting every exercise you have ever done in it; or (2) your most recent exercises show a strong enough run on their own -- 10 exercises in a row with zero errors, OR your last 15 exercises with at most 1 error, OR your last 20 exercises with at most 2 errors. The second path exists because a cumulative average is unforgiving: the more exercises you have logged in a Lesson, the more perfect exercises in a row it takes to drag a low average back up to 95%, to the point where it can become practically unreachable even once you have genuinely learned the material. A strong recent run is its own solid proof of mastery, independent of how rocky an earlier stretch was. The "Exercises" count in Your Progress always reflects every exercise you have ever done in that Lesson; "Success Rate" shows whichever of the two measures above actually applies -- the recent-run rate once you have mastered a Lesson that way, otherwise your lifetime cumulative rate.',
    pt: 'A Lesson is marked "Mastered" (unlocking the next one) as soon as EITHER of these is true: (1) your lifetime cumulative success rate for that Lesson reaches 95% or better, counting every exercise you have ever done in it; or (2) your most recent exercises show a strong enough run on their own -- 10 exercises in a row with zero errors, OR your last 15 exercises with at most 1 error, OR your last 20 exercises with at most 2 errors. The second path exists because a cumulative average is unforgiving: the more exercises you have logged in a Lesson, the more perfect exercises in a row it takes to drag a low average back up to 95%, to the point where it can become practically unreachable even once you have genuinely learned the material. A strong recent run is its own solid proof of mastery, independent of how rocky an earlier stretch was. The "Exercises" count in Your Progress always reflects every exercise you have ever done in that Lesson; "Success Rate" shows whichever of the two measures above actually applies -- the recent-run rate once you have mastered a Lesson that way, otherwise your lifetime cumulative rate.',
  },
} as const satisfies Record<string, Record<Lang, string>>;

export type TextKey = keyof typeof catalogue;
