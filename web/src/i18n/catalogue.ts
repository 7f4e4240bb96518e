// Every word the interface shows, in each language. Screens look texts up by key through `t`;
// placeholders such as {count} are filled by the screen that shows the text.

export const LANGUAGES = ['en', 'it', 'pt'] as const;
export type Lang = (typeof LANGUAGES)[number];

export const catalogue = {
  yourProgress: {
    en: 'Your Progress',
    it: 'I tuoi progressi',
    pt: 'Seu progresso',
  },
  userManual: {
    en: 'User Manual',
    it: 'Manuale utente',
    pt: 'Manual do usuário',
  },
  settings: {
    en: 'Settings',
    it: 'Impostazioni',
    pt: 'Configurações',
  },
  logOut: {
    en: 'Log Out',
    it: 'Esci',
    pt: 'Sair',
  },
  logInRegister: {
    en: 'Log In / Register',
    it: 'Accedi / Registrati',
    pt: 'Entrar / Cadastrar-se',
  },
  hi: {
    en: 'Hi',
    it: 'Ciao',
    pt: 'Olá',
  },
  earTrainingExercise: {
    en: 'Ear Training Exercise',
    it: 'Esercizio di educazione dell’orecchio',
    pt: 'Exercício de percepção musical',
  },
  exerciseInstructions: {
    en: 'Listen to the chord followed by a single note, then click on the note you hear.',
    it: 'Ascolta l’accordo seguito da una singola nota, poi fai clic sulla nota che senti.',
    pt: 'Ouça o acorde seguido de uma única nota e clique na nota que você ouvir.',
  },
  keyboardShortcuts: {
    en: 'Keyboard shortcuts',
    it: 'Scorciatoie da tastiera',
    pt: 'Atalhos de teclado',
  },
  practiceSessionBanner: {
    en: 'Practice Session — focusing on',
    it: 'Sessione di pratica — concentrata su',
    pt: 'Sessão de prática — com foco em',
  },
  shortcutFor: {
    en: 'for',
    it: 'per',
    pt: 'para',
  },
  selectLevelPrompt: {
    en: 'Choose a level on the left, then hit Start when you’re ready.',
    it: 'Scegli un livello a sinistra, poi premi Inizia quando sei pronto.',
    pt: 'Escolha um nível à esquerda e clique em Iniciar quando estiver pronto.',
  },
  selectLevelPromptAbove: {
    en: 'Choose a level above, then hit Start when you’re ready.',
    it: 'Scegli un livello qui sopra, poi premi Inizia quando sei pronto.',
    pt: 'Escolha um nível acima e clique em Iniciar quando estiver pronto.',
  },
  skipToExercise: {
    en: 'Skip to the exercise',
    it: 'Vai all’esercizio',
    pt: 'Ir para o exercício',
  },
  start: {
    en: 'Start',
    it: 'Inizia',
    pt: 'Iniciar',
  },
  rePlay: {
    en: 'Re-Play',
    it: 'Riascolta',
    pt: 'Ouvir de novo',
  },
  answer: {
    en: 'Answer',
    it: 'Risposta',
    pt: 'Resposta',
  },
  incorrectTryAgain: {
    en: 'Incorrect, try again!',
    it: 'Sbagliato, riprova!',
    pt: 'Incorreto, tente de novo!',
  },
  continueLabel: {
    en: 'Continue',
    it: 'Continua',
    pt: 'Continuar',
  },
  quit: {
    en: 'Quit',
    it: 'Esci',
    pt: 'Sair',
  },
  exercisesCompleted: {
    en: 'Exercises completed',
    it: 'Esercizi completati',
    pt: 'Exercícios concluídos',
  },
  totalAttempts: {
    en: 'Total attempts',
    it: 'Tentativi totali',
    pt: 'Tentativas totais',
  },
  session: {
    en: 'Session',
    it: 'Sessione',
    pt: 'Sessão',
  },
  interval: {
    en: 'Interval',
    it: 'Intervallo',
    pt: 'Intervalo',
  },
  playInterval: {
    en: 'Play Interval',
    it: 'Suona l’intervallo',
    pt: 'Tocar intervalo',
  },
  scoredSessionComplete: {
    en: 'Scored Session Complete!',
    it: 'Sessione valutata completata!',
    pt: 'Sessão avaliada concluída!',
  },
  sessionSummary: {
    en: 'You completed {count} exercises at {level}: {correct} correct, {attempts} total attempts.',
    it: 'Hai completato {count} esercizi al {level}: {correct} corretti, {attempts} tentativi totali.',
    pt: 'Você completou {count} exercícios no {level}: {correct} corretos, {attempts} tentativas totais.',
  },
  seeResults: {
    en: 'See Results',
    it: 'Vedi i risultati',
    pt: 'Ver resultados',
  },
  level: {
    en: 'Level',
    it: 'Livello',
    pt: 'Nível',
  },
  lesson: {
    en: 'Lesson',
    it: 'Lezione',
    pt: 'Lição',
  },
  lessonLocked: {
    en: 'Locked — master the previous lesson first',
    it: 'Bloccata — supera prima la lezione precedente',
    pt: 'Bloqueada — domine primeiro a lição anterior',
  },
  soundInstrument: {
    en: 'Sound Instrument',
    it: 'Strumento',
    pt: 'Instrumento',
  },
  instrumentPiano: {
    en: 'Piano',
    it: 'Pianoforte',
    pt: 'Piano',
  },
  instrumentGuitar: {
    en: 'Guitar',
    it: 'Chitarra',
    pt: 'Violão',
  },
  instrumentViolin: {
    en: 'Violin',
    it: 'Violino',
    pt: 'Violino',
  },
  instrumentOrgan: {
    en: 'Organ',
    it: 'Organo',
    pt: 'Órgão',
  },
  chordVolume: {
    en: 'Reference Sound Volume',
    it: 'Volume del suono di riferimento',
    pt: 'Volume do som de referência',
  },
  chordVolumeHelp: {
    en: 'Boost this if the reference sound is hard to hear, especially on phone speakers.',
    it: 'Alzalo se il suono di riferimento si sente poco, soprattutto dagli altoparlanti del telefono.',
    pt: 'Aumente se o som de referência estiver difícil de ouvir, principalmente no alto-falante do celular.',
  },
  referenceSound: {
    en: 'Reference Sound',
    it: 'Suono di riferimento',
    pt: 'Som de referência',
  },
  referenceSoundChord: {
    en: 'Chord',
    it: 'Accordo',
    pt: 'Acorde',
  },
  referenceSoundTonic: {
    en: 'Tonic Note Only',
    it: 'Solo la tonica',
    pt: 'Só a tônica',
  },
  referenceSoundNone: {
    en: 'No Sound',
    it: 'Nessun suono',
    pt: 'Sem som',
  },
  octaveReference: {
    en: 'Octave Reference',
    it: 'Ottava di riferimento',
    pt: 'Oitava de referência',
  },
  octaveReferenceHelp: {
    en: 'The pitch "Do" is anchored to: C3 is near a guitar\'s low open string; C4 is one octave higher (middle C).',
    it: 'La nota "Do" è ancorata a: C3 è vicino alla corda a vuoto più grave della chitarra; C4 è un’ottava sopra (il Do centrale).',
    pt: 'A nota "Do" fica ancorada em: C3 é próximo da corda solta mais grave do violão; C4 fica uma oitava acima (o dó central).',
  },
  playbackScaleOnError: {
    en: 'Playback Scale on Error',
    it: 'Suona la scala in caso di errore',
    pt: 'Tocar a escala ao errar',
  },
  playbackScaleOnErrorHelp: {
    en: 'On a wrong answer, play the scale up to the correct note and move on (counted as an error), instead of replaying just that note so you can retry.',
    it: 'A una risposta sbagliata, suona la scala fino alla nota giusta e passa oltre (conta come errore), invece di ripetere solo quella nota per riprovare.',
    pt: 'Ao errar, toca a escala até a nota correta e segue em frente (conta como erro), em vez de repetir só aquela nota para você tentar de novo.',
  },
  // The functional method: the cadence, resolution to Do, weak notes and a random key.
  referenceSoundCadence: {
    en: 'Cadence (I–IV–V–I)',
    it: 'Cadenza (I–IV–V–I)',
    pt: 'Cadência (I–IV–V–I)',
  },
  randomKeyEachExercise: {
    en: 'Random key each exercise',
    it: 'Tonalità casuale a ogni esercizio',
    pt: 'Tom aleatório a cada exercício',
  },
  keyRandom: {
    en: 'Random',
    it: 'Casuale',
    pt: 'Aleatório',
  },
  resolveToDo: {
    en: 'Resolve to Do after each answer',
    it: 'Risolvi sul Do dopo ogni risposta',
    pt: 'Resolver no Do após cada resposta',
  },
  resolveToDoHelp: {
    en: 'After a right answer, hear the note walk step by step to the nearest Do: Re, Mi and Fa go down, Sol, La and Si go up.',
    it: 'Dopo una risposta giusta, senti la nota procedere per gradi fino al Do più vicino: Re, Mi e Fa scendono, Sol, La e Si salgono.',
    pt: 'Depois de uma resposta certa, ouça a nota caminhar grau a grau até o Do mais próximo: Re, Mi e Fa descem, Sol, La e Si sobem.',
  },
  focusOnWeakNotes: {
    en: 'Focus on my weak notes',
    it: 'Concentrati sulle mie note deboli',
    pt: 'Focar nas minhas notas fracas',
  },
  focusOnWeakNotesHelp: {
    en: 'Notes you often miss come up more often, up to three times as often as those you always get right. Logged in, your last 90 days count; otherwise the answers of this session.',
    it: 'Le note che sbagli spesso escono più spesso, fino a tre volte più di quelle che indovini sempre. Con l’accesso contano i tuoi ultimi 90 giorni, altrimenti le risposte di questa sessione.',
    pt: 'As notas que você erra com frequência aparecem mais vezes, até três vezes mais do que as que você sempre acerta. Com login, contam seus últimos 90 dias; sem login, as respostas desta sessão.',
  },
  incorrectScalePlayed: {
    en: 'Incorrect — here’s the scale up to the correct note.',
    it: 'Sbagliato — ecco la scala fino alla nota giusta.',
    pt: 'Incorreto — aqui está a escala até a nota correta.',
  },
  correctAnswerFeedback: {
    en: 'Correct!',
    it: 'Giusto!',
    pt: 'Correto!',
  },
  theNoteWas: {
    en: 'The note was {note}.',
    it: 'La nota era {note}.',
    pt: 'A nota era {note}.',
  },
  timeRanOut: {
    en: 'Time ran out.',
    it: 'Il tempo è scaduto.',
    pt: 'O tempo acabou.',
  },
  staffDescription: {
    en: 'Staff: {tonic} and {target}, {interval}',
    it: 'Pentagramma: {tonic} e {target}, {interval}',
    pt: 'Pauta: {tonic} e {target}, {interval}',
  },
  // Melodies: the parameter, the row of slots, the staff of a melody, and the manual's section.
  notesPerExercise: {
    en: 'Notes per exercise',
    it: 'Note per esercizio',
    pt: 'Notas por exercício',
  },
  notesPerExerciseHelp: {
    en: 'From 2 on, each exercise is a melody: name its notes in order by button, key, voice or MIDI keyboard.',
    it: 'Da 2 in su ogni esercizio è una melodia: indica le sue note in ordine con i pulsanti, la tastiera, la voce o una tastiera MIDI.',
    pt: 'A partir de 2, cada exercício é uma melodia: diga suas notas em ordem pelos botões, pelo teclado, pela voz ou por um teclado MIDI.',
  },
  melodyInstructions: {
    en: 'Listen to the melody, then name its notes in order: each answer fills the next place.',
    it: 'Ascolta la melodia, poi indica le sue note in ordine: ogni risposta riempie il posto successivo.',
    pt: 'Ouça a melodia e depois diga suas notas em ordem: cada resposta preenche o próximo lugar.',
  },
  melody: {
    en: 'Melody',
    it: 'Melodia',
    pt: 'Melodia',
  },
  melodySlotPlace: {
    en: 'Note {place}',
    it: 'Nota {place}',
    pt: 'Nota {place}',
  },
  melodySlotEmpty: {
    en: 'not named yet',
    it: 'non ancora indicata',
    pt: 'ainda não respondida',
  },
  melodySlotRight: {
    en: 'right',
    it: 'giusta',
    pt: 'certa',
  },
  melodySlotWrong: {
    en: 'wrong',
    it: 'sbagliata',
    pt: 'errada',
  },
  melodySlotItWas: {
    en: 'it was {note}',
    it: 'era {note}',
    pt: 'era {note}',
  },
  // The scale block's button after a melody: the tonic, then the melody.
  playMelody: {
    en: 'Play Melody',
    it: 'Suona la melodia',
    pt: 'Tocar a melodia',
  },
  melodyIncorrect: {
    en: 'Incorrect — the melody was played again from the note you missed.',
    it: 'Sbagliato — la melodia è stata suonata di nuovo dalla nota mancata.',
    pt: 'Incorreto — a melodia foi tocada de novo a partir da nota errada.',
  },
  melodyStaffDescription: {
    en: 'Staff: {tonic}, then the melody {notes}',
    it: 'Pentagramma: {tonic}, poi la melodia {notes}',
    pt: 'Pauta: {tonic}, depois a melodia {notes}',
  },
  melodiesTopic: {
    en: 'Melodies',
    it: 'Melodie',
    pt: 'Melodias',
  },
  melodiesBody: {
    en: '"Notes per exercise" in Training Parameters turns each exercise into a melody of 2 to 5 notes of the Lesson, played after the reference sound, one every 0.7 seconds. Melodies move like tunes: mostly steps to the next note of the Lesson, some leaps, never more than an octave, and no note three times in a row. When the last note has sounded, name the notes in order: each click, letter key, sung note or MIDI key fills the next place of the row above the note buttons, which shows each place as right or wrong. To sing a melody back, press “Sing the answer” and sing its notes one after another, holding each steadily for a moment and pausing briefly between them; each held note answers one place, and the microphone does not listen while the melody plays. A wrong note, with "Playback Scale on Error" off, can be tried again at its place (the attempt counts and you hear that note again); with it on, the place counts as missed and the melody is played again from there. The exercise is right when every note is named right, "Re-Play" plays the whole melody again, and a response time, if set, counts once for each note. Afterwards the staff shows Do and the melody’s notes in order, and the line above it names each note’s degree. Your results count every note of a melody for its degree, so "Focus on my weak notes" learns from melodies too; mastering a Lesson counts single notes only.',
    it: '"Note per esercizio" nei Parametri di allenamento trasforma ogni esercizio in una melodia di 2–5 note della lezione, suonata dopo il suono di riferimento, una ogni 0,7 secondi. Le melodie si muovono come motivi: per lo più per grado verso la nota vicina della lezione, qualche salto, mai più di un’ottava, e nessuna nota tre volte di fila. Quando è suonata l’ultima nota, indica le note in ordine: ogni clic, tasto, nota cantata o tasto MIDI riempie il posto successivo della fila sopra i pulsanti delle note, che mostra ogni posto come giusto o sbagliato. Per cantare una melodia, premi “Canta la risposta” e canta le sue note una dopo l’altra, tenendo ognuna ferma per un momento con una breve pausa tra l’una e l’altra; ogni nota tenuta risponde a un posto, e il microfono non ascolta mentre la melodia suona. Una nota sbagliata, con "Suona la scala in caso di errore" disattivato, si può ritentare al suo posto (il tentativo conta e senti di nuovo quella nota); con l’opzione attiva, il posto conta come mancato e la melodia viene suonata di nuovo da lì. L’esercizio è giusto quando ogni nota è indicata giusta, "Riascolta" suona di nuovo tutta la melodia e un tempo di risposta, se impostato, vale una volta per ogni nota. Alla fine il pentagramma mostra il Do e le note della melodia in ordine, e la riga sopra nomina il grado di ogni nota. I tuoi risultati contano ogni nota di una melodia per il suo grado, così "Concentrati sulle mie note deboli" impara anche dalle melodie; il superamento di una lezione conta solo le note singole.',
    pt: '"Notas por exercício" em Parâmetros de treino transforma cada exercício em uma melodia de 2 a 5 notas da lição, tocada depois do som de referência, uma a cada 0,7 segundo. As melodias se movem como canções: quase sempre por grau até a nota vizinha da lição, alguns saltos, nunca mais de uma oitava, e nenhuma nota três vezes seguidas. Quando a última nota soar, diga as notas em ordem: cada clique, tecla, nota cantada ou tecla MIDI preenche o próximo lugar da fileira acima dos botões de notas, que mostra cada lugar como certo ou errado. Para cantar uma melodia de volta, pressione “Cante a resposta” e cante suas notas uma depois da outra, sustentando cada uma por um momento e com uma breve pausa entre elas; cada nota sustentada responde a um lugar, e o microfone não escuta enquanto a melodia toca. Uma nota errada, com "Tocar a escala ao errar" desligado, pode ser tentada de novo no seu lugar (a tentativa conta e você ouve essa nota outra vez); com a opção ligada, o lugar conta como perdido e a melodia é tocada de novo a partir dali. O exercício está certo quando todas as notas são ditas certas, "Ouvir de novo" toca a melodia inteira de novo, e um tempo de resposta, se definido, vale uma vez por nota. Depois, a pauta mostra o Do e as notas da melodia em ordem, e a linha acima nomeia o grau de cada nota. Seus resultados contam cada nota de uma melodia para o seu grau, então "Focar nas minhas notas fracas" aprende com as melodias também; o domínio de uma lição conta só as notas isoladas.',
  },
  anonymousNoProgressLockNotice: {
    en: 'You are not logged in: your results won’t be saved and every Lesson is open to try, ungraded. Log in or register to track progress and unlock Lessons as you master each one.',
    it: 'Non hai effettuato l’accesso: i tuoi risultati non verranno salvati e ogni lezione è libera da provare, senza valutazione. Accedi o registrati per seguire i tuoi progressi e sbloccare le lezioni man mano che le superi.',
    pt: 'Você não está conectado: seus resultados não serão salvos e todas as lições estão liberadas para testar, sem avaliação. Entre ou cadastre-se para acompanhar seu progresso e desbloquear as lições à medida que dominar cada uma.',
  },
  loggedInProgressionNotice: {
    en: 'As a registered user, you must Master a Lesson (score {percent}%+ in a scored session) to unlock the next one, and master a Level’s last Lesson to unlock the next Level.',
    it: 'Da utente registrato, devi superare una lezione ({percent}%+ in una sessione valutata) per sbloccare la successiva, e superare l’ultima lezione di un livello per sbloccare il livello successivo.',
    pt: 'Como usuário cadastrado, você precisa dominar uma lição ({percent}%+ em uma sessão avaliada) para desbloquear a próxima, e dominar a última lição de um nível para desbloquear o nível seguinte.',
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
    it: 'Livello predefinito',
    pt: 'Nível padrão',
  },
  iterationsPerLevel: {
    en: 'Iterations per Level (to be scored)',
    it: 'Esercizi per livello (da valutare)',
    pt: 'Exercícios por nível (avaliados)',
  },
  iterationsHelp: {
    en: 'A scored session ends after this many exercises at the current level.',
    it: 'Una sessione valutata termina dopo questo numero di esercizi al livello attuale.',
    pt: 'Uma sessão avaliada termina após esse número de exercícios no nível atual.',
  },
  responseTime: {
    en: 'Response Time (seconds)',
    it: 'Tempo di risposta (secondi)',
    pt: 'Tempo de resposta (segundos)',
  },
  responseTimeHelp: {
    en: 'How long you have to answer before an exercise is scored as missed.',
    it: 'Quanto tempo hai per rispondere prima che un esercizio venga contato come mancato.',
    pt: 'Quanto tempo você tem para responder antes que o exercício conte como perdido.',
  },
  noteNomenclature: {
    en: 'Note Nomenclature',
    it: 'Nomenclatura delle note',
    pt: 'Nomenclatura das notas',
  },
  nomenclatureLatin: {
    en: 'Latin (Do, Re, Mi...)',
    it: 'Latina (Do, Re, Mi...)',
    pt: 'Latina (Do, Ré, Mi...)',
  },
  nomenclatureLatinMono: {
    en: 'Latin – Mono-Syllable (De, Ri, Fo, Sa, Li)',
    it: 'Latina – monosillabica (De, Ri, Fo, Sa, Li)',
    pt: 'Latina – monossilábica (De, Ri, Fo, Sa, Li)',
  },
  nomenclatureAnglo: {
    en: 'Anglo (C, D, E...)',
    it: 'Anglosassone (C, D, E...)',
    pt: 'Anglo-saxônica (C, D, E...)',
  },
  saveSettings: {
    en: 'Save Settings',
    it: 'Salva impostazioni',
    pt: 'Salvar configurações',
  },
  saving: {
    en: 'Saving…',
    it: 'Salvataggio…',
    pt: 'Salvando…',
  },
  settingsSaved: {
    en: 'Settings saved!',
    it: 'Impostazioni salvate!',
    pt: 'Configurações salvas!',
  },
  loadingSettings: {
    en: 'Loading settings…',
    it: 'Caricamento impostazioni…',
    pt: 'Carregando configurações…',
  },
  logIn: {
    en: 'Log In',
    it: 'Accedi',
    pt: 'Entrar',
  },
  createAccount: {
    en: 'Create an Account',
    it: 'Crea un account',
    pt: 'Crie uma conta',
  },
  username: {
    en: 'Username',
    it: 'Nome utente',
    pt: 'Nome de usuário',
  },
  password: {
    en: 'Password',
    it: 'Password',
    pt: 'Senha',
  },
  createAccountButton: {
    en: 'Create Account',
    it: 'Crea account',
    pt: 'Criar conta',
  },
  pleaseWait: {
    en: 'Please wait…',
    it: 'Attendere…',
    pt: 'Aguarde…',
  },
  noAccountYet: {
    en: 'Don’t have an account?',
    it: 'Non hai un account?',
    pt: 'Não tem uma conta?',
  },
  register: {
    en: 'Register',
    it: 'Registrati',
    pt: 'Cadastre-se',
  },
  alreadyHaveAccount: {
    en: 'Already have an account?',
    it: 'Hai già un account?',
    pt: 'Já tem uma conta?',
  },
  somethingWentWrong: {
    en: 'Something went wrong',
    it: 'Qualcosa è andato storto',
    pt: 'Algo deu errado',
  },
  // The server's refusals by their code (the `code` of an error body), in the user's language.
  serverErrorMalformedJson: {
    en: 'Malformed JSON',
    it: 'La richiesta non è un JSON valido.',
    pt: 'A requisição não é um JSON válido.',
  },
  serverErrorBodyNotObject: {
    en: 'Body must be a JSON object',
    it: 'Il corpo della richiesta deve essere un oggetto JSON.',
    pt: 'O corpo da requisição deve ser um objeto JSON.',
  },
  serverErrorUsernameNotText: {
    en: 'The user name must be a text.',
    it: 'Il nome utente deve essere un testo.',
    pt: 'O nome de usuário deve ser um texto.',
  },
  serverErrorPasswordNotText: {
    en: 'The password must be a text.',
    it: 'La password deve essere un testo.',
    pt: 'A senha deve ser um texto.',
  },
  serverErrorHostHeader: {
    en: 'A request must carry exactly one Host header',
    it: 'Una richiesta deve avere esattamente un’intestazione Host.',
    pt: 'Uma requisição deve ter exatamente um cabeçalho Host.',
  },
  serverErrorUnknownHost: {
    en: 'Unknown host',
    it: 'Host sconosciuto.',
    pt: 'Host desconhecido.',
  },
  serverErrorCrossOrigin: {
    en: 'Cross-origin request refused',
    it: 'Richiesta da un’altra origine rifiutata.',
    pt: 'Requisição de outra origem recusada.',
  },
  serverErrorContentType: {
    en: 'Content-Type must be application/json',
    it: 'Il Content-Type deve essere application/json.',
    pt: 'O Content-Type deve ser application/json.',
  },
  serverErrorBadRequest: {
    en: 'Bad request',
    it: 'Richiesta non valida.',
    pt: 'Requisição inválida.',
  },
  serverErrorNotFound: {
    en: 'Not found',
    it: 'Non trovato.',
    pt: 'Não encontrado.',
  },
  serverErrorMethodNotAllowed: {
    en: 'Method not allowed',
    it: 'Metodo non consentito.',
    pt: 'Método não permitido.',
  },
  serverErrorHashingBusy: {
    en: 'The server is busy checking other passwords. Try again in a moment.',
    it: 'Il server sta verificando altre password. Riprova tra poco.',
    pt: 'O servidor está ocupado verificando outras senhas. Tente novamente em instantes.',
  },
  serverErrorNotLoggedIn: {
    en: 'Not logged in',
    it: 'Non hai effettuato l’accesso.',
    pt: 'Você não está conectado.',
  },
  serverErrorUsernameLength: {
    en: 'The user name must be 1 to {maxUsernameChars} characters long, without control characters.',
    it: 'Il nome utente deve avere da 1 a {maxUsernameChars} caratteri, senza caratteri di controllo.',
    pt: 'O nome de usuário deve ter de 1 a {maxUsernameChars} caracteres, sem caracteres de controle.',
  },
  serverErrorUsernameInvisible: {
    en: "Username must not contain invisible characters or characters that change the text's direction",
    it: 'Il nome utente non deve contenere caratteri invisibili o che cambiano la direzione del testo.',
    pt: 'O nome de usuário não deve conter caracteres invisíveis ou que mudam a direção do texto.',
  },
  serverErrorUsernameSpaces: {
    en: 'Username must not begin or end with a space',
    it: 'Il nome utente non deve iniziare o finire con uno spazio.',
    pt: 'O nome de usuário não deve começar nem terminar com um espaço.',
  },
  serverErrorUsernameNoLetter: {
    en: 'Username must contain at least one letter or digit',
    it: 'Il nome utente deve contenere almeno una lettera o una cifra.',
    pt: 'O nome de usuário deve conter pelo menos uma letra ou um dígito.',
  },
  serverErrorUsernameCharacter: {
    en: 'Username must not contain that character: use letters, digits, spaces and common punctuation',
    it: 'Il nome utente non deve contenere quel carattere: usa lettere, cifre, spazi e la punteggiatura comune.',
    pt: 'O nome de usuário não deve conter esse caractere: use letras, dígitos, espaços e a pontuação comum.',
  },
  serverErrorUsernameScripts: {
    en: 'Username must be written in one script, not in letters of several (such as Latin and Cyrillic)',
    it: 'Il nome utente deve essere scritto in un solo alfabeto, non con lettere di più alfabeti (come il latino e il cirillico).',
    pt: 'O nome de usuário deve ser escrito em um só alfabeto, não com letras de vários (como o latino e o cirílico).',
  },
  serverErrorUsernameDigits: {
    en: 'Username must not mix digits of different number systems',
    it: 'Il nome utente non deve mescolare cifre di sistemi numerici diversi.',
    pt: 'O nome de usuário não deve misturar dígitos de sistemas numéricos diferentes.',
  },
  serverErrorUsernameAccents: {
    en: 'Username must not repeat an accent on the same letter',
    it: 'Il nome utente non deve ripetere un accento sulla stessa lettera.',
    pt: 'O nome de usuário não deve repetir um acento na mesma letra.',
  },
  serverErrorUsernameMarks: {
    en: 'Username must not stack more than {maxAccents} accents on a letter',
    it: 'Il nome utente non deve sovrapporre più di {maxAccents} accenti su una lettera',
    pt: 'O nome de usuário não deve empilhar mais de {maxAccents} acentos numa letra',
  },
  serverErrorPasswordShort: {
    en: 'Password must be at least {minPasswordChars} characters',
    it: 'La password deve avere almeno {minPasswordChars} caratteri.',
    pt: 'A senha deve ter pelo menos {minPasswordChars} caracteres.',
  },
  serverErrorPasswordLong: {
    en: 'Password is too long',
    it: 'La password è troppo lunga.',
    pt: 'A senha é longa demais.',
  },
  serverErrorUsernameTaken: {
    en: 'Username already taken',
    it: 'Nome utente già in uso.',
    pt: 'Nome de usuário já em uso.',
  },
  serverErrorUsernameConfusable: {
    en: 'Username looks too much like one already taken',
    it: 'Il nome utente somiglia troppo a uno già in uso.',
    pt: 'O nome de usuário se parece demais com um já em uso.',
  },
  serverErrorPasswordNotStored: {
    en: 'Could not store the password',
    it: 'Non è stato possibile salvare la password.',
    pt: 'Não foi possível salvar a senha.',
  },
  serverErrorLoginThrottled: {
    en: 'Too many failed log-ins. Try again in {seconds} s.',
    it: 'Troppi accessi non riusciti. Riprova tra {seconds} s.',
    pt: 'Muitas tentativas de entrada sem sucesso. Tente novamente em {seconds} s.',
  },
  serverErrorInvalidCredentials: {
    en: 'Invalid username or password',
    it: 'Nome utente o password non validi.',
    pt: 'Nome de usuário ou senha inválidos.',
  },
  serverErrorInvalidField: {
    en: 'A value sent to the server is not one it accepts',
    it: 'Un valore inviato al server non è tra quelli che accetta.',
    pt: 'Um valor enviado ao servidor não está entre os que ele aceita.',
  },
  serverErrorResultId: {
    en: 'id must be a UUID such as 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b',
    it: 'L’id deve essere un UUID come 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b.',
    pt: 'O id deve ser um UUID como 3f2b8c1e-9d4a-4e6f-8b7c-2a1d0e9f8c7b.',
  },
  serverErrorResultAccount: {
    en: 'This result belongs to another account',
    it: 'Questo risultato appartiene a un altro account',
    pt: 'Este resultado pertence a outra conta',
  },
  serverErrorResultAccountField: {
    en: 'account must be the name of the account it was made under',
    it: 'account deve essere il nome dell’account con cui è stato fatto',
    pt: 'account deve ser o nome da conta em que foi feito',
  },
  serverErrorResultRate: {
    en: 'Too many results at once. Try again in a moment.',
    it: 'Troppi risultati tutti insieme. Riprova tra poco.',
    pt: 'Resultados demais de uma vez. Tente novamente em instantes.',
  },
  serverErrorTzOffset: {
    en: 'tzOffsetMinutes must be a multiple of {tzOffsetStepMinutes} from -{maxTzOffsetMinutes} to {maxTzOffsetMinutes}',
    it: 'tzOffsetMinutes deve essere un multiplo di {tzOffsetStepMinutes} da -{maxTzOffsetMinutes} a {maxTzOffsetMinutes}.',
    pt: 'tzOffsetMinutes deve ser um múltiplo de {tzOffsetStepMinutes} de -{maxTzOffsetMinutes} a {maxTzOffsetMinutes}.',
  },
  serverErrorStatsDays: {
    en: 'days must be a whole number from 1 to {statsDays}',
    it: 'days deve essere un numero intero da 1 a {statsDays}.',
    pt: 'days deve ser um número inteiro de 1 a {statsDays}.',
  },
  serverErrorNoSuchClass: {
    en: 'No such class',
    it: 'Questa classe non esiste.',
    pt: 'Essa turma não existe.',
  },
  serverErrorTeacherOnly: {
    en: 'Only the teacher of this class may do this',
    it: 'Solo l’insegnante di questa classe può farlo.',
    pt: 'Só o professor desta turma pode fazer isso.',
  },
  serverErrorTeacherOrStudentOnly: {
    en: 'Only the teacher of this class or that student may do this',
    it: 'Solo l’insegnante di questa classe o quello studente può farlo.',
    pt: 'Só o professor desta turma ou esse aluno pode fazer isso.',
  },
  serverErrorClassName: {
    en: 'The name must be 1 to {classNameMaxChars} characters long, without control characters.',
    it: 'Il nome deve essere un testo da 1 a {classNameMaxChars} caratteri, senza caratteri di controllo.',
    pt: 'O nome deve ser um texto de 1 a {classNameMaxChars} caracteres, sem caracteres de controle.',
  },
  serverErrorClassNameHidden: {
    en: 'Class name must not contain invisible characters or characters that change the text’s direction',
    it: 'Il nome della classe non deve contenere caratteri invisibili o che cambiano la direzione del testo',
    pt: 'O nome da turma não deve conter caracteres invisíveis nem caracteres que mudam a direção do texto',
  },
  serverErrorClassNameLetter: {
    en: 'Class name must contain at least one letter or digit',
    it: 'Il nome della classe deve contenere almeno una lettera o una cifra',
    pt: 'O nome da turma deve conter pelo menos uma letra ou um dígito',
  },
  serverErrorClassNameCharacter: {
    en: 'Class name must use only letters, digits, spaces and common punctuation',
    it: 'Il nome della classe deve usare solo lettere, cifre, spazi e la punteggiatura comune',
    pt: 'O nome da turma deve usar só letras, dígitos, espaços e a pontuação comum',
  },
  serverErrorClassNameMarks: {
    en: 'Class name must not stack more than {maxAccents} accents on a letter',
    it: 'Il nome della classe non deve sovrapporre più di {maxAccents} accenti su una lettera',
    pt: 'O nome da turma não deve empilhar mais de {maxAccents} acentos numa letra',
  },
  serverErrorClassNameScript: {
    en: 'Class name must be written in one script, not in letters of several (such as Latin and Cyrillic)',
    it: 'Il nome della classe deve essere scritto in un solo alfabeto, non con lettere di più alfabeti (come latino e cirillico)',
    pt: 'O nome da turma deve ser escrito em um só alfabeto, não com letras de vários (como latino e cirílico)',
  },
  serverErrorClassNameDigits: {
    en: 'Class name must not mix digits of different number systems',
    it: 'Il nome della classe non deve mescolare cifre di sistemi numerici diversi',
    pt: 'O nome da turma não deve misturar dígitos de sistemas numéricos diferentes',
  },
  serverErrorClassNameAccent: {
    en: 'Class name must not repeat an accent on the same letter',
    it: 'Il nome della classe non deve ripetere un accento sulla stessa lettera',
    pt: 'O nome da turma não deve repetir um acento na mesma letra',
  },
  serverErrorTooManyClasses: {
    en: 'You already teach {maxClassesTaught} classes: delete one before you create another',
    it: 'Insegni già a {maxClassesTaught} classi: eliminane una prima di crearne un’altra.',
    pt: 'Você já dá aula a {maxClassesTaught} turmas: exclua uma antes de criar outra.',
  },
  serverErrorJoinCodeFormat: {
    en: 'The code must be {joinCodeLength} characters from {joinCodeAlphabet}.',
    it: 'Il codice deve avere {joinCodeLength} caratteri tra {joinCodeAlphabet}.',
    pt: 'O código deve ter {joinCodeLength} caracteres entre {joinCodeAlphabet}.',
  },
  serverErrorJoinThrottled: {
    en: 'Too many wrong join codes. Try again in {seconds} s.',
    it: 'Troppi codici di iscrizione sbagliati. Riprova tra {seconds} s.',
    pt: 'Muitos códigos de acesso errados. Tente novamente em {seconds} s.',
  },
  serverErrorUnknownJoinCode: {
    en: 'No class has this join code',
    it: 'Nessuna classe ha questo codice di iscrizione.',
    pt: 'Nenhuma turma tem este código de acesso.',
  },
  serverErrorOwnClass: {
    en: 'You teach this class',
    it: 'Insegni tu in questa classe.',
    pt: 'Você é o professor desta turma.',
  },
  serverErrorClassFull: {
    en: 'This class is full: it has {maxClassMembers} students',
    it: 'Questa classe è piena: ha {maxClassMembers} studenti.',
    pt: 'Esta turma está cheia: tem {maxClassMembers} alunos.',
  },
  serverErrorNotAStudent: {
    en: 'That account is not a student of this class',
    it: 'Quell’account non è uno studente di questa classe.',
    pt: 'Essa conta não é de um aluno desta turma.',
  },
  serverErrorInterfaceMissing: {
    en: 'The interface files are missing',
    it: 'Mancano i file dell’interfaccia.',
    pt: 'Faltam os arquivos da interface.',
  },
  serverErrorInternal: {
    en: 'Internal server error',
    it: 'Errore interno del server.',
    pt: 'Erro interno do servidor.',
  },
  serverErrorTransferCoding: {
    en: "The request's transfer coding is not accepted: only chunked, once and last",
    it: 'La codifica di trasferimento della richiesta non è accettata: solo chunked, una volta e per ultima.',
    pt: 'A codificação de transferência da requisição não é aceita: só chunked, uma vez e por último.',
  },
  serverErrorExpectation: {
    en: 'Only the expectation 100-continue is met',
    it: 'Solo l’aspettativa 100-continue è soddisfatta.',
    pt: 'Só a expectativa 100-continue é atendida.',
  },
  serverErrorBodyTooLarge: {
    en: "The request's body is larger than the server accepts",
    it: 'Il corpo della richiesta è più grande di quanto il server accetti.',
    pt: 'O corpo da requisição é maior do que o servidor aceita.',
  },
  serverErrorHeaderTooLarge: {
    en: 'A header, trailer or chunk line of the request is longer than the server accepts',
    it: 'Un’intestazione, una coda o una riga di blocco della richiesta è più lunga di quanto il server accetti.',
    pt: 'Um cabeçalho, trailer ou linha de bloco da requisição é mais longo do que o servidor aceita.',
  },
  serverErrorDiskFull: {
    en: 'The disk is full, so nothing was saved. Free some space and try again.',
    it: 'Il disco è pieno, quindi non è stato salvato nulla. Libera un po’ di spazio e riprova.',
    pt: 'O disco está cheio, então nada foi salvo. Libere algum espaço e tente novamente.',
  },
  serverErrorDatabaseReadOnly: {
    en: 'The database is read-only, so nothing was saved.',
    it: 'Il database è di sola lettura, quindi non è stato salvato nulla.',
    pt: 'O banco de dados é somente leitura, então nada foi salvo.',
  },
  serverErrorDatabaseDamaged: {
    en: 'The database file is damaged.',
    it: 'Il file del database è danneggiato.',
    pt: 'O arquivo do banco de dados está danificado.',
  },
  serverErrorDiskFailed: {
    en: 'The disk holding the database could not be read or written.',
    it: 'Non è stato possibile leggere o scrivere il disco che contiene il database.',
    pt: 'Não foi possível ler ou gravar o disco que contém o banco de dados.',
  },
  serverErrorDatabaseNotOpened: {
    en: 'The database file cannot be opened.',
    it: 'Non è possibile aprire il file del database.',
    pt: 'Não é possível abrir o arquivo do banco de dados.',
  },
  serverErrorDatabaseBusy: {
    en: 'The database is busy. Try again in a moment.',
    it: 'Il database è occupato. Riprova tra poco.',
    pt: 'O banco de dados está ocupado. Tente novamente em instantes.',
  },
  serverErrorDatabaseFailed: {
    en: 'The database failed unexpectedly.',
    it: 'Il database ha avuto un errore imprevisto.',
    pt: 'O banco de dados falhou inesperadamente.',
  },
  serverErrorDatabaseUnreachable: {
    en: 'The database cannot be reached. Try again in a moment.',
    it: 'Il database non è raggiungibile. Riprova tra poco.',
    pt: 'Não é possível alcançar o banco de dados. Tente novamente em instantes.',
  },
  serverErrorDatabaseInDoubt: {
    en: 'The database stopped answering before it confirmed the change. Try again in a moment.',
    it: 'Il database ha smesso di rispondere prima di confermare la modifica. Riprova tra poco.',
    pt: 'O banco de dados parou de responder antes de confirmar a alteração. Tente novamente em instantes.',
  },
  requestFailed: {
    en: 'Request failed ({status})',
    it: 'Richiesta non riuscita ({status})',
    pt: 'A requisição falhou ({status})',
  },
  serverUnreachable: {
    en: 'The server could not be reached. Try again in a moment.',
    it: 'Non è stato possibile raggiungere il server. Riprova tra poco.',
    pt: 'Não foi possível alcançar o servidor. Tente novamente em instantes.',
  },
  loading: {
    en: 'Loading…',
    it: 'Caricamento…',
    pt: 'Carregando…',
  },
  noExercisesYet: {
    en: 'No exercises completed yet. Start training to see your progress!',
    it: 'Nessun esercizio completato finora. Inizia ad allenarti per vedere i tuoi progressi!',
    pt: 'Nenhum exercício concluído ainda. Comece a treinar para ver seu progresso!',
  },
  byMode: {
    en: 'By Mode',
    it: 'Per modo',
    pt: 'Por modo',
  },
  byLesson: {
    en: 'By Lesson',
    it: 'Per lezione',
    pt: 'Por lição',
  },
  modeUnspecified: {
    en: 'Unspecified',
    it: 'Non specificato',
    pt: 'Não especificado',
  },
  exercises: {
    en: 'Exercises',
    it: 'Esercizi',
    pt: 'Exercícios',
  },
  successRate: {
    en: 'Success Rate',
    it: 'Percentuale di successo',
    pt: 'Taxa de acerto',
  },
  avgResponse: {
    en: 'Avg Response',
    it: 'Risposta media',
    pt: 'Resposta média',
  },
  recentExercises: {
    en: 'Recent Exercises',
    it: 'Esercizi recenti',
    pt: 'Exercícios recentes',
  },
  tableScrolls: {
    en: 'Scroll sideways to see every column',
    it: 'Scorri di lato per vedere tutte le colonne',
    pt: 'Role para o lado para ver todas as colunas',
  },
  reportAccount: {
    en: 'Account',
    it: 'Account',
    pt: 'Conta',
  },
  reportDate: {
    en: 'Printed',
    it: 'Stampato il',
    pt: 'Impresso em',
  },
  reportPeriod: {
    en: 'Period',
    it: 'Periodo',
    pt: 'Período',
  },
  correct: {
    en: 'Correct',
    it: 'Corretto',
    pt: 'Correto',
  },
  timedOut: {
    en: 'Timed out',
    it: 'Tempo scaduto',
    pt: 'Tempo esgotado',
  },
  incorrect: {
    en: 'Incorrect',
    it: 'Sbagliato',
    pt: 'Incorreto',
  },
  loginRequiredForProgress: {
    en: 'Progress tracking is only available for registered users. Please log in or create an account to see your results.',
    it: 'Il monitoraggio dei progressi è disponibile solo per gli utenti registrati. Accedi o crea un account per vedere i tuoi risultati.',
    pt: 'O acompanhamento do progresso está disponível apenas para usuários cadastrados. Entre ou crie uma conta para ver seus resultados.',
  },
  rating: {
    en: 'Rating',
    it: 'Valutazione',
    pt: 'Avaliação',
  },
  overallRating: {
    en: 'Overall Rating',
    it: 'Valutazione complessiva',
    pt: 'Avaliação geral',
  },
  ratingMastered: {
    en: 'Mastered',
    it: 'Superato',
    pt: 'Dominado',
  },
  ratingKeepTraining: {
    en: 'Keep Training',
    it: 'Continua ad allenarti',
    pt: 'Continue treinando',
  },
  ratingNovice: {
    en: 'Novice',
    it: 'Principiante',
    pt: 'Iniciante',
  },
  ratingNoData: {
    en: 'No data',
    it: 'Nessun dato',
    pt: 'Sem dados',
  },
  exportPdf: {
    en: 'Export to PDF',
    it: 'Esporta in PDF',
    pt: 'Exportar para PDF',
  },
  octaveAbbrev: {
    en: 'oct',
    it: 'ott',
    pt: 'oit',
  },
  exerciseSummary: {
    en: 'Exercise Summary',
    it: 'Riepilogo degli esercizi',
    pt: 'Resumo dos exercícios',
  },
  totalExercisesCompleted: {
    en: 'Total exercises completed',
    it: 'Esercizi completati in totale',
    pt: 'Total de exercícios concluídos',
  },
  totalAttemptsMade: {
    en: 'Total attempts made',
    it: 'Tentativi fatti in totale',
    pt: 'Total de tentativas feitas',
  },
  perfectScore: {
    en: 'Perfect score! You’re ready for the next level!',
    it: 'Punteggio perfetto! Sei pronto per il livello successivo!',
    pt: 'Pontuação perfeita! Você está pronto para o próximo nível!',
  },
  keepPracticing: {
    en: 'Keep practicing! Try to achieve 100% success rate before moving to the next level.',
    it: 'Continua a esercitarti! Cerca di arrivare al 100% di successo prima di passare al livello successivo.',
    pt: 'Continue praticando! Tente chegar a 100% de acerto antes de passar para o próximo nível.',
  },
  returnHome: {
    en: 'Return to Training Page',
    it: 'Torna alla pagina di allenamento',
    pt: 'Voltar à página de treino',
  },
  mistakenNotesHeading: {
    en: 'Notes You Missed',
    it: 'Note sbagliate',
    pt: 'Notas que você errou',
  },
  practiceMistakenNotesBtn: {
    en: 'Practice Mistaken Notes',
    it: 'Esercitati sulle note sbagliate',
    pt: 'Praticar as notas erradas',
  },
  continuePracticingBtn: {
    en: 'Continue Practicing Mistaken Notes',
    it: 'Continua a esercitarti sulle note sbagliate',
    pt: 'Continuar praticando as notas erradas',
  },
  returnToLessonBtn: {
    en: 'Return to Lesson',
    it: 'Torna alla lezione',
    pt: 'Voltar à lição',
  },
  backToTraining: {
    en: 'Back to Training',
    it: 'Torna all’allenamento',
    pt: 'Voltar ao treino',
  },
  seeYourProgress: {
    en: 'See Your Progress',
    it: 'Vedi i tuoi progressi',
    pt: 'Ver seu progresso',
  },
  userManualTitle: {
    en: 'User Manual',
    it: 'Manuale utente',
    pt: 'Manual do usuário',
  },
  whyEarTraining: {
    en: 'Why Ear Training?',
    it: 'Perché educare l’orecchio?',
    pt: 'Por que treinar a percepção musical?',
  },
  whyEarTrainingBody: {
    en: 'Ear training is the process of developing your ear to recognize musical elements such as intervals, chords, rhythms, and melodies. By training your ear, you’ll be able to improve your musical memory, transcribe songs more easily, understand music theory concepts better, enhance your improvisation skills, and play music by ear. Ear training is essential for any musician regardless of the instrument you play or your musical style.',
    it: 'Educare l’orecchio significa sviluppare la capacità di riconoscere gli elementi della musica, come intervalli, accordi, ritmi e melodie. Allenando l’orecchio potrai migliorare la tua memoria musicale, trascrivere brani più facilmente, capire meglio i concetti della teoria musicale, arricchire la tua improvvisazione e suonare a orecchio. L’educazione dell’orecchio è essenziale per ogni musicista, qualunque sia lo strumento che suoni o il tuo genere musicale.',
    pt: 'Percepção musical é o processo de desenvolver o ouvido para reconhecer elementos musicais como intervalos, acordes, ritmos e melodias. Treinando o ouvido, você vai melhorar sua memória musical, tirar músicas com mais facilidade, entender melhor os conceitos de teoria musical, aprimorar sua improvisação e tocar de ouvido. A percepção musical é essencial para qualquer músico, seja qual for o seu instrumento ou estilo musical.',
  },
  understandingNotes: {
    en: 'Understanding Notes',
    it: 'Capire le note',
    pt: 'Entendendo as notas',
  },
  understandingNotesBody: {
    en: 'Notes are the building blocks of music. In Western music, there are 12 unique notes in an octave. In this application, we use the Latin notation system (Do, Re, Mi) instead of the Anglo-Saxon (C, D, E): Do = C, Re = D, Mi = E, Fa = F, Sol = G, La = A, Si/Ti = B. The beginner exercises focus on three key notes: Do (the tonic), Fa (the fourth), and Sol (the fifth). Higher levels add Mi, La, Re, and Si.',
    it: 'Le note sono i mattoni della musica. Nella musica occidentale ci sono 12 note diverse in un’ottava. In questa applicazione usiamo il sistema di notazione latino (Do, Re, Mi) invece di quello anglosassone (C, D, E): Do = C, Re = D, Mi = E, Fa = F, Sol = G, La = A, Si = B. Gli esercizi per principianti si concentrano su tre note chiave: Do (la tonica), Fa (la quarta) e Sol (la quinta). I livelli successivi aggiungono Mi, La, Re e Si.',
    pt: 'As notas são os blocos de construção da música. Na música ocidental, há 12 notas diferentes em uma oitava. Neste aplicativo, usamos o sistema de notação latino (Do, Ré, Mi) em vez do anglo-saxônico (C, D, E): Do = C, Ré = D, Mi = E, Fá = F, Sol = G, Lá = A, Si = B. Os exercícios iniciais se concentram em três notas principais: Do (a tônica), Fá (a quarta) e Sol (a quinta). Os níveis seguintes acrescentam Mi, Lá, Ré e Si.',
  },
  intervalsTopic: {
    en: 'Intervals',
    it: 'Intervalli',
    pt: 'Intervalos',
  },
  intervalsBody: {
    en: 'An interval is the distance between two notes. The smallest interval in Western music is a semitone or half step. Common intervals include: Unison (same note), Minor 2nd, Major 2nd, Minor 3rd, Major 3rd, Perfect 4th, Perfect 5th, and Octave. Recognizing intervals is a fundamental skill in ear training.',
    it: 'Un intervallo è la distanza tra due note. L’intervallo più piccolo nella musica occidentale è il semitono. Tra gli intervalli più comuni ci sono: unisono (la stessa nota), seconda minore, seconda maggiore, terza minore, terza maggiore, quarta giusta, quinta giusta e ottava. Riconoscere gli intervalli è un’abilità fondamentale nell’educazione dell’orecchio.',
    pt: 'Um intervalo é a distância entre duas notas. O menor intervalo da música ocidental é o semitom, ou meio tom. Entre os intervalos mais comuns estão: uníssono (a mesma nota), segunda menor, segunda maior, terça menor, terça maior, quarta justa, quinta justa e oitava. Reconhecer intervalos é uma habilidade fundamental da percepção musical.',
  },
  chordsTopic: {
    en: 'Chords',
    it: 'Accordi',
    pt: 'Acordes',
  },
  trainingParameters: {
    en: 'Training Parameters',
    it: 'Parametri di allenamento',
    pt: 'Parâmetros de treino',
  },
  numberOfOctaves: {
    en: 'Number of Octaves',
    it: 'Numero di ottave',
    pt: 'Número de oitavas',
  },
  octavesAll: {
    en: 'All',
    it: 'Tutte',
    pt: 'Todas',
  },
  keySelection: {
    en: 'Key',
    it: 'Tonalità',
    pt: 'Tom',
  },
  modeSelection: {
    en: 'Mode',
    it: 'Modo',
    pt: 'Modo',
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
    it: 'Annulla',
    pt: 'Cancelar',
  },
  saveAndExit: {
    en: 'Save and Exit',
    it: 'Salva ed esci',
    pt: 'Salvar e sair',
  },
  chordsBody: {
    en: 'A chord is a group of three or more notes played together. The most basic chord is a triad, which consists of three notes. Common chord types include major, minor, augmented, and diminished triads, plus seventh chords. In these exercises, we start with a C major chord (Do-Mi-Sol) to establish the tonal center.',
    it: 'Un accordo è un insieme di tre o più note suonate insieme. L’accordo più semplice è la triade, formata da tre note. Tra i tipi di accordo più comuni ci sono le triadi maggiori, minori, aumentate e diminuite, oltre agli accordi di settima. In questi esercizi partiamo da un accordo di Do maggiore (Do-Mi-Sol) per stabilire il centro tonale.',
    pt: 'Um acorde é um grupo de três ou mais notas tocadas juntas. O acorde mais básico é a tríade, formada por três notas. Entre os tipos de acorde mais comuns estão as tríades maiores, menores, aumentadas e diminutas, além dos acordes com sétima. Nestes exercícios, começamos com um acorde de Do maior (Do-Mi-Sol) para estabelecer o centro tonal.',
  },
  accountsAndProgressTopic: {
    en: 'Accounts & Progress',
    it: 'Account e progressi',
    pt: 'Conta e progresso',
  },
  accountsAndProgressBody: {
    en: 'You can use the app without an account: every Level and Lesson is open to try, but your results aren’t saved anywhere and nothing is locked. Registering (free) adds progress tracking (see Your Progress) and a locked, structured path through the material: each Level corresponds to a mode (Major, Minor, Dominant7, Diminished, Augmented) trained in that order, and each Level has 6 Lessons that build up the note set and pitch range step by step (Lessons 5 and 6 move the note over three and then up to seven octaves, but never below E1 (41 Hz, the lowest string of a bass) nor above C7 (2093 Hz), where a note is hard to hear). As a registered user, you must score {percent}% or better on a scored session ("Mastered") in a Lesson to unlock the next one, and master a Level’s last Lesson to unlock the next Level’s first Lesson. A locked Lesson shows a lock icon in the left-hand menu and can’t be selected until the one before it is mastered.',
    it: 'Puoi usare l’app senza account: ogni livello e ogni lezione sono liberi da provare, ma i tuoi risultati non vengono salvati da nessuna parte e nulla è bloccato. La registrazione (gratuita) aggiunge il monitoraggio dei progressi (vedi I tuoi progressi) e un percorso strutturato a sblocchi attraverso il materiale: ogni livello corrisponde a un modo (Maggiore, Minore, Settima di Dominante, Diminuito, Aumentato), affrontati in quest’ordine, e ogni livello ha 6 lezioni che ampliano passo dopo passo l’insieme delle note e l’estensione (le lezioni 5 e 6 spostano la nota su tre e poi fino a sette ottave, ma mai sotto i 41 Hz (il Mi della corda più grave di un basso) né sopra i 2093 Hz, dove una nota si sente a fatica). Da utente registrato, devi ottenere il {percent}% o più in una sessione valutata ("Superato") in una lezione per sbloccare la successiva, e superare l’ultima lezione di un livello per sbloccare la prima lezione del livello successivo. Una lezione bloccata mostra un lucchetto nel menu a sinistra e non si può selezionare finché quella precedente non è superata.',
    pt: 'Você pode usar o app sem conta: todos os níveis e lições estão liberados para testar, mas seus resultados não ficam salvos em lugar nenhum e nada fica bloqueado. O cadastro (gratuito) acrescenta o acompanhamento do progresso (veja Seu progresso) e um caminho estruturado e com bloqueios pelo conteúdo: cada nível corresponde a um modo (Maior, Menor, Dominante 7, Diminuto, Aumentado), treinados nessa ordem, e cada nível tem 6 lições que ampliam passo a passo o conjunto de notas e a extensão (as lições 5 e 6 levam a nota por três e depois até sete oitavas, mas nunca abaixo de 41 Hz (o Mi da corda mais grave de um baixo) nem acima de 2093 Hz, onde uma nota mal se ouve). Como usuário cadastrado, você precisa fazer {percent}% ou mais em uma sessão avaliada ("Dominado") de uma lição para desbloquear a próxima, e dominar a última lição de um nível para desbloquear a primeira lição do nível seguinte. Uma lição bloqueada mostra um cadeado no menu à esquerda e não pode ser selecionada até que a anterior seja dominada.',
  },
  masteryRulesTopic: {
    en: 'How Lesson Mastery Is Calculated',
    it: 'Come si stabilisce se una lezione è superata',
    pt: 'Como é calculado o domínio de uma lição',
  },
  masteryRulesBody: {
    en: 'A Lesson is marked "Mastered" (unlocking the next one) as soon as EITHER of these is true: (1) your lifetime cumulative success rate for that Lesson reaches {percent}% or better, counting every exercise you have ever done in it; or (2) your most recent exercises show a strong enough run on their own -- {run1} exercises in a row with {errors1} errors, OR your last {run2} exercises with at most {errors2} error, OR your last {run3} exercises with at most {errors3} errors. The second path exists because a cumulative average is unforgiving: the more exercises you have logged in a Lesson, the more perfect exercises in a row it takes to drag a low average back up to that rate, to the point where it can become practically unreachable even once you have genuinely learned the material. A strong recent run is its own solid proof of mastery, independent of how rocky an earlier stretch was. The "Exercises" count in Your Progress always reflects every exercise you have ever done in that Lesson; "Success Rate" shows whichever of the two measures above actually applies -- the recent-run rate once you have mastered a Lesson that way, otherwise your lifetime cumulative rate.',
    it: 'Una lezione riceve il giudizio "Superato" (e sblocca la successiva) appena vale UNA di queste condizioni: (1) la tua percentuale di successo cumulativa di sempre in quella lezione raggiunge il {percent}% o più, contando ogni esercizio che vi hai mai fatto; oppure (2) i tuoi esercizi più recenti mostrano da soli una serie abbastanza buona -- {run1} esercizi di fila con {errors1} errori, OPPURE gli ultimi {run2} esercizi con al massimo {errors2} errore, OPPURE gli ultimi {run3} esercizi con al massimo {errors3} errori. La seconda via esiste perché una media cumulativa non perdona: più esercizi hai registrato in una lezione, più esercizi perfetti di fila servono per riportare una media bassa a quella soglia, fino a renderlo quasi irraggiungibile anche quando hai davvero imparato il materiale. Una buona serie recente è di per sé una prova solida di padronanza, indipendentemente da quanto sia stato accidentato il percorso precedente. Il numero di "Esercizi" in I tuoi progressi conta sempre ogni esercizio che hai mai fatto in quella lezione; "Percentuale di successo" mostra quella delle due misure che si applica davvero -- la percentuale della serie recente se hai superato la lezione in quel modo, altrimenti la tua percentuale cumulativa di sempre.',
    pt: 'Uma lição recebe o status "Dominado" (e desbloqueia a próxima) assim que QUALQUER UMA destas condições for verdadeira: (1) sua taxa de acerto acumulada de todos os tempos nessa lição chega a {percent}% ou mais, contando todos os exercícios que você já fez nela; ou (2) seus exercícios mais recentes mostram, por si sós, uma sequência boa o bastante -- {run1} exercícios seguidos com {errors1} erros, OU seus últimos {run2} exercícios com no máximo {errors2} erro, OU seus últimos {run3} exercícios com no máximo {errors3} erros. O segundo caminho existe porque uma média acumulada não perdoa: quanto mais exercícios você registrou em uma lição, mais exercícios perfeitos seguidos são necessários para levar uma média baixa de volta a esse nível, a ponto de isso se tornar praticamente inalcançável mesmo depois de você ter realmente aprendido o conteúdo. Uma boa sequência recente é, por si só, uma prova sólida de domínio, independentemente de quão difícil tenha sido o começo. A contagem de "Exercícios" em Seu progresso sempre reflete todos os exercícios que você já fez nessa lição; "Taxa de acerto" mostra a medida que de fato se aplica entre as duas acima -- a taxa da sequência recente quando você dominou a lição desse jeito, ou então sua taxa acumulada de todos os tempos.',
  },
  functionalMethodTopic: {
    en: 'The Functional Method',
    it: 'Il metodo funzionale',
    pt: 'O método funcional',
  },
  functionalMethodBody: {
    en: 'Functional ear training teaches each degree by its pull towards the tonic, Do. Four options in Training Parameters follow that method. "Cadence (I–IV–V–I)", a Reference Sound, sets the key with four chords instead of one: the Level’s own chord on Do, then IV, V7 and I of its major or minor key; the note comes 0.9 seconds after the last chord. "Resolve to Do after each answer" lets a note you named right walk step by step to the nearest Do: Re, Mi and Fa down to Do, Sol, La and Si up to the upper Do. "Focus on my weak notes" asks more often the notes you miss: one you always miss comes up about three times as often as one you always get right, and every note still comes up, though never twice in a row. Logged in, your results of the last 90 days count; otherwise the answers of the current session. "Random key each exercise", at the end of the Key list, plays every exercise in a new key, never the same twice in a row; the Key shown above the exercise, the note names, the staff and your saved results all follow the key of each exercise.',
    it: 'L’educazione dell’orecchio funzionale insegna ogni grado attraverso la sua attrazione verso la tonica, il Do. Quattro opzioni nei Parametri di allenamento seguono questo metodo. "Cadenza (I–IV–V–I)", un Suono di riferimento, stabilisce la tonalità con quattro accordi invece di uno: l’accordo del livello sul Do, poi IV, V7 e I della sua tonalità maggiore o minore; la nota arriva 0,9 secondi dopo l’ultimo accordo. "Risolvi sul Do dopo ogni risposta" fa procedere per gradi una nota che hai riconosciuto fino al Do più vicino: Re, Mi e Fa scendono al Do, Sol, La e Si salgono al Do superiore. "Concentrati sulle mie note deboli" chiede più spesso le note che sbagli: una che sbagli sempre esce circa tre volte più spesso di una che indovini sempre, e ogni nota continua a uscire, mai due volte di fila. Con l’accesso contano i tuoi risultati degli ultimi 90 giorni, altrimenti le risposte della sessione in corso. "Tonalità casuale a ogni esercizio", in fondo all’elenco Tonalità, suona ogni esercizio in una tonalità nuova, mai la stessa due volte di fila; la Tonalità mostrata sopra l’esercizio, i nomi delle note, il pentagramma e i risultati salvati seguono la tonalità di ciascun esercizio.',
    pt: 'A percepção musical funcional ensina cada grau pela sua atração em direção à tônica, o Do. Quatro opções em Parâmetros de treino seguem esse método. "Cadência (I–IV–V–I)", um Som de referência, estabelece o tom com quatro acordes em vez de um: o acorde do nível sobre o Do, depois IV, V7 e I do seu tom maior ou menor; a nota vem 0,9 segundo depois do último acorde. "Resolver no Do após cada resposta" faz uma nota que você acertou caminhar grau a grau até o Do mais próximo: Re, Mi e Fa descem até o Do, Sol, La e Si sobem até o Do agudo. "Focar nas minhas notas fracas" pergunta mais vezes as notas que você erra: uma que você sempre erra aparece cerca de três vezes mais do que uma que você sempre acerta, e todas as notas continuam aparecendo, nunca duas vezes seguidas. Com login, contam seus resultados dos últimos 90 dias; sem login, as respostas da sessão atual. "Tom aleatório a cada exercício", no fim da lista Tom, toca cada exercício em um tom novo, nunca o mesmo duas vezes seguidas; o Tom mostrado acima do exercício, os nomes das notas, a pauta e os resultados salvos seguem o tom de cada exercício.',
  },
  successByDay: {
    en: 'Success Rate by Day',
    it: 'Percentuale di successo per giorno',
    pt: 'Taxa de acerto por dia',
  },
  successByDegree: {
    en: 'Success Rate by Scale Degree',
    it: 'Percentuale di successo per grado della scala',
    pt: 'Taxa de acerto por grau da escala',
  },
  chartDay: {
    en: 'Day',
    it: 'Giorno',
    pt: 'Dia',
  },
  // The progress page's "Melodies" card: melodies by their length, and their success per day.
  melodiesCardTitle: {
    en: 'Melodies',
    it: 'Melodie',
    pt: 'Melodias',
  },
  melodiesRight: {
    en: 'Melodies Right',
    it: 'Melodie giuste',
    pt: 'Melodias certas',
  },
  melodyNotesRight: {
    en: 'Notes Right',
    it: 'Note giuste',
    pt: 'Notas certas',
  },
  melodiesByDay: {
    en: 'Melodies Right by Day',
    it: 'Melodie giuste per giorno',
    pt: 'Melodias certas por dia',
  },
  melodyNotes2: {
    en: '2 notes',
    it: '2 note',
    pt: '2 notas',
  },
  melodyNotes3: {
    en: '3 notes',
    it: '3 note',
    pt: '3 notas',
  },
  melodyNotes4: {
    en: '4 notes',
    it: '4 note',
    pt: '4 notas',
  },
  melodyNotes5: {
    en: '5 notes',
    it: '5 note',
    pt: '5 notas',
  },
  serverStopped: {
    en: 'The local server has stopped: restart it so that your results and settings can be saved.',
    it: 'Il server locale si è fermato: riavvialo perché i tuoi risultati e le impostazioni possano essere salvati.',
    pt: 'O servidor local parou: reinicie-o para que seus resultados e configurações possam ser salvos.',
  },
  serverRestarting: {
    en: 'Restarting the local server…',
    it: 'Riavvio del server locale…',
    pt: 'Reiniciando o servidor local…',
  },
  restartServer: {
    en: 'Restart',
    it: 'Riavvia',
    pt: 'Reiniciar',
  },
  // Dialog and panel close controls, a screen whose core could not load, the recent exercises' columns.
  close: {
    en: 'Close',
    it: 'Chiudi',
    pt: 'Fechar',
  },
  coreUnavailable: {
    en: 'This screen could not start. Reload the page to try again.',
    it: 'Questa schermata non è riuscita ad avviarsi. Ricarica la pagina per riprovare.',
    pt: 'Esta tela não conseguiu iniciar. Recarregue a página para tentar novamente.',
  },
  recentDate: {
    en: 'Date',
    it: 'Data',
    pt: 'Data',
  },
  recentNote: {
    en: 'Note',
    it: 'Nota',
    pt: 'Nota',
  },
  recentDetails: {
    en: 'Key · Mode · Octaves',
    it: 'Tonalità · Modo · Ottave',
    pt: 'Tom · Modo · Oitavas',
  },
  recentOutcome: {
    en: 'Result',
    it: 'Esito',
    pt: 'Resultado',
  },
  // Answers sung into the microphone or played on a MIDI keyboard.
  singTheAnswer: {
    en: 'Sing the answer',
    it: 'Canta la risposta',
    pt: 'Cante a resposta',
  },
  microphoneLevel: {
    en: 'Microphone level',
    it: 'Livello del microfono',
    pt: 'Nível do microfone',
  },
  microphoneHears: {
    en: 'Hearing',
    it: 'Sento',
    pt: 'Ouvindo',
  },
  microphoneDenied: {
    en: 'The microphone is blocked: allow it for this page to sing your answers.',
    it: 'Il microfono è bloccato: consentilo per questa pagina per cantare le risposte.',
    pt: 'O microfone está bloqueado: permita-o nesta página para cantar as respostas.',
  },
  microphoneMissing: {
    en: 'No microphone was found: connect one to sing your answers.',
    it: 'Nessun microfono trovato: collegane uno per cantare le risposte.',
    pt: 'Nenhum microfone foi encontrado: conecte um para cantar as respostas.',
  },
  microphoneFailed: {
    en: 'The microphone could not be started.',
    it: 'Non è stato possibile avviare il microfono.',
    pt: 'Não foi possível iniciar o microfone.',
  },
  notInThisLesson: {
    en: 'not in this lesson',
    it: 'non è in questa lezione',
    pt: 'não está nesta lição',
  },
  midiKeyboard: {
    en: 'MIDI keyboard',
    it: 'Tastiera MIDI',
    pt: 'Teclado MIDI',
  },
  useMidiKeyboard: {
    en: 'Use a MIDI keyboard',
    it: 'Usa una tastiera MIDI',
    pt: 'Usar um teclado MIDI',
  },
  midiDenied: {
    en: 'MIDI keyboards are blocked for this page. To allow them again, open the site’s settings (the icon at the left of the address bar), set MIDI devices to Allow, and reload the page.',
    it: 'Le tastiere MIDI sono bloccate per questa pagina. Per consentirle di nuovo, apri le impostazioni del sito (l’icona a sinistra della barra degli indirizzi), imposta i dispositivi MIDI su Consenti e ricarica la pagina.',
    pt: 'Os teclados MIDI estão bloqueados nesta página. Para permiti-los de novo, abra as configurações do site (o ícone à esquerda da barra de endereços), defina os dispositivos MIDI como Permitir e recarregue a página.',
  },
  midiNoKeyboard: {
    en: 'No MIDI keyboard is connected. Plug one in: it is heard as soon as it is.',
    it: 'Nessuna tastiera MIDI è collegata. Collegane una: viene sentita appena collegata.',
    pt: 'Nenhum teclado MIDI está conectado. Conecte um: ele é ouvido assim que for conectado.',
  },
  midiNoSequencer: {
    en: 'MIDI keyboards cannot be heard: this computer has no MIDI sequencer (ALSA’s /dev/snd/seq). Load the snd-seq kernel module (sudo modprobe snd-seq) and start Pimlow again.',
    it: 'Le tastiere MIDI non possono essere sentite: questo computer non ha un sequencer MIDI (/dev/snd/seq di ALSA). Carica il modulo del kernel snd-seq (sudo modprobe snd-seq) e riavvia Pimlow.',
    pt: 'Os teclados MIDI não podem ser ouvidos: este computador não tem um sequenciador MIDI (/dev/snd/seq do ALSA). Carregue o módulo do kernel snd-seq (sudo modprobe snd-seq) e inicie o Pimlow de novo.',
  },
  midiUnsupported: {
    en: 'This browser cannot use MIDI keyboards. Use Chromium, Chrome or Edge, or the Pimlow desktop application.',
    it: 'Questo browser non può usare tastiere MIDI. Usa Chromium, Chrome o Edge, oppure l’applicazione desktop Pimlow.',
    pt: 'Este navegador não pode usar teclados MIDI. Use o Chromium, o Chrome ou o Edge, ou o aplicativo Pimlow para computador.',
  },
  singingTopic: {
    en: 'Singing the Answer',
    it: 'Cantare la risposta',
    pt: 'Cantar a resposta',
  },
  singingBody: {
    en: 'Press “Sing the answer” beside the note buttons and allow the microphone. Once the note has sounded, sing the degree you heard, in any octave, and hold it steadily for a moment: it counts exactly like pressing its button. The meter and the note name show what the microphone hears. While the app itself plays, the microphone does not answer, so wait for the note to end. A note the lesson does not ask is named with “not in this lesson” and costs no attempt. Headphones keep the app’s sound out of the microphone.',
    it: 'Premi “Canta la risposta” accanto ai pulsanti delle note e consenti il microfono. Quando la nota è suonata, canta il grado che hai sentito, in qualsiasi ottava, e tienilo fermo per un istante: conta esattamente come premere il suo pulsante. L’indicatore e il nome della nota mostrano ciò che il microfono sente. Mentre l’app stessa suona, il microfono non risponde: aspetta che la nota finisca. Una nota che la lezione non chiede viene indicata con “non è in questa lezione” e non costa un tentativo. Le cuffie tengono il suono dell’app fuori dal microfono.',
    pt: 'Pressione “Cante a resposta” ao lado dos botões das notas e permita o microfone. Depois que a nota soar, cante o grau que você ouviu, em qualquer oitava, e sustente-o por um instante: conta exatamente como pressionar o botão dele. O medidor e o nome da nota mostram o que o microfone ouve. Enquanto o próprio app toca, o microfone não responde: espere a nota terminar. Uma nota que a lição não pede é indicada com “não está nesta lição” e não gasta uma tentativa. Fones de ouvido mantêm o som do app fora do microfone.',
  },
  midiTopic: {
    en: 'Playing the Answer on a MIDI Keyboard',
    it: 'Suonare la risposta su una tastiera MIDI',
    pt: 'Tocar a resposta em um teclado MIDI',
  },
  midiBody: {
    en: 'Connect a MIDI keyboard, even while the app is open: the line under the note buttons names the keyboards it receives from. Any key answers with the degree it plays in the exercise’s key, in any octave, as its note button would, once the exercise’s note has sounded: a key played during the chord answers nothing. In a web browser, press “Use a MIDI keyboard” once and allow the access. When no keyboard answers, the same button says why: none is connected, the access was refused (and how to allow it again), the browser has no MIDI, or, in the desktop application, the computer has no MIDI sequencer.',
    it: 'Collega una tastiera MIDI, anche con l’app aperta: la riga sotto i pulsanti delle note indica le tastiere da cui riceve. Ogni tasto risponde con il grado che suona nella tonalità dell’esercizio, in qualsiasi ottava, come farebbe il suo pulsante, una volta suonata la nota dell’esercizio: un tasto premuto durante l’accordo non risponde. In un browser, premi una volta “Usa una tastiera MIDI” e consenti l’accesso. Quando nessuna tastiera risponde, lo stesso pulsante dice perché: nessuna è collegata, l’accesso è stato rifiutato (e come consentirlo di nuovo), il browser non gestisce il MIDI oppure, nell’applicazione desktop, il computer non ha un sequencer MIDI.',
    pt: 'Conecte um teclado MIDI, mesmo com o app aberto: a linha abaixo dos botões das notas indica os teclados dos quais ele recebe. Qualquer tecla responde com o grau que toca no tom do exercício, em qualquer oitava, como o botão da nota faria, depois que a nota do exercício soar: uma tecla tocada durante o acorde não responde. Em um navegador, pressione “Usar um teclado MIDI” uma vez e permita o acesso. Quando nenhum teclado responde, o mesmo botão diz por quê: nenhum está conectado, o acesso foi recusado (e como permiti-lo de novo), o navegador não tem MIDI ou, no aplicativo para computador, o computador não tem um sequenciador MIDI.',
  },
  // Classes: the Settings page's card, the Class tab, a student's progress page and the manual's section.
  classTab: {
    en: 'Class',
    it: 'Classe',
    pt: 'Turma',
  },
  classesTitle: {
    en: 'Classes',
    it: 'Classi',
    pt: 'Turmas',
  },
  joinCode: {
    en: 'Join code',
    it: 'Codice di iscrizione',
    pt: 'Código de acesso',
  },
  joinCodeHelp: {
    en: 'The 8-character code your teacher gave you.',
    it: 'Il codice di 8 caratteri che ti ha dato il tuo insegnante.',
    pt: 'O código de 8 caracteres que seu professor lhe deu.',
  },
  joinClass: {
    en: 'Join class',
    it: 'Iscriviti alla classe',
    pt: 'Entrar na turma',
  },
  joinedClass: {
    en: 'You joined {name}.',
    it: 'Ti sei iscritto a {name}.',
    pt: 'Você entrou em {name}.',
  },
  classesYouBelongTo: {
    en: 'Classes you belong to',
    it: 'Classi a cui sei iscritto',
    pt: 'Turmas de que você participa',
  },
  noClassesJoined: {
    en: 'You belong to no class yet.',
    it: 'Non sei ancora iscritto a nessuna classe.',
    pt: 'Você ainda não participa de nenhuma turma.',
  },
  classTeacher: {
    en: 'Teacher: {name}',
    it: 'Insegnante: {name}',
    pt: 'Professor: {name}',
  },
  leaveClass: {
    en: 'Leave',
    it: 'Lascia',
    pt: 'Sair',
  },
  leaveClassNamed: {
    en: 'Leave {name}',
    it: 'Lascia {name}',
    pt: 'Sair de {name}',
  },
  leaveClassTitle: {
    en: 'Leave {name}?',
    it: 'Lasciare {name}?',
    pt: 'Sair de {name}?',
  },
  leaveClassMessage: {
    en: 'Your teacher will no longer see your progress. You can join again with the code.',
    it: 'Il tuo insegnante non vedrà più i tuoi progressi. Puoi iscriverti di nuovo con il codice.',
    pt: 'Seu professor não verá mais o seu progresso. Você pode entrar de novo com o código.',
  },
  teachAClass: {
    en: 'Teach a class',
    it: 'Insegna a una classe',
    pt: 'Dar aula a uma turma',
  },
  createAnotherClass: {
    en: 'Create another class',
    it: 'Crea un’altra classe',
    pt: 'Criar outra turma',
  },
  className: {
    en: 'Class name',
    it: 'Nome della classe',
    pt: 'Nome da turma',
  },
  classNameHelp: {
    en: '1 to {max} characters. The class gets a join code for your students.',
    it: 'Da 1 a {max} caratteri. La classe riceve un codice di iscrizione per i tuoi studenti.',
    pt: 'De 1 a {max} caracteres. A turma recebe um código de acesso para seus alunos.',
  },
  classNameRule: {
    en: 'A class name has 1 to {max} characters, without line breaks or tabs.',
    it: 'Il nome di una classe ha da 1 a {max} caratteri, senza a capo né tabulazioni.',
    pt: 'O nome de uma turma tem de 1 a {max} caracteres, sem quebras de linha nem tabulações.',
  },
  createClass: {
    en: 'Create class',
    it: 'Crea classe',
    pt: 'Criar turma',
  },
  chooseClass: {
    en: 'Class shown',
    it: 'Classe mostrata',
    pt: 'Turma exibida',
  },
  joinCodeShareHelp: {
    en: 'Give this code to your students: they join on their Settings page. A renewed code replaces the old one; students already in the class stay.',
    it: 'Dai questo codice ai tuoi studenti: si iscrivono dalla loro pagina Impostazioni. Un codice rinnovato sostituisce il precedente; gli studenti già iscritti restano.',
    pt: 'Passe este código aos seus alunos: eles entram pela página Configurações. Um código renovado substitui o anterior; os alunos que já estão na turma continuam nela.',
  },
  renewJoinCode: {
    en: 'Renew code',
    it: 'Rinnova codice',
    pt: 'Renovar código',
  },
  renewJoinCodeTitle: {
    en: 'Renew the join code of {name}?',
    it: 'Rinnovare il codice di iscrizione di {name}?',
    pt: 'Renovar o código de acesso de {name}?',
  },
  renewJoinCodeMessage: {
    en: 'The current code stops working at once. Students already in the class stay; new students need the new code.',
    it: 'Il codice attuale smette subito di funzionare. Gli studenti già iscritti restano; i nuovi studenti avranno bisogno del nuovo codice.',
    pt: 'O código atual para de funcionar na hora. Os alunos que já estão na turma continuam; novos alunos vão precisar do novo código.',
  },
  joinCodeRenewed: {
    en: 'The join code changed: the new code is {code}.',
    it: 'Il codice di iscrizione è cambiato: il nuovo codice è {code}.',
    pt: 'O código de acesso mudou: o novo código é {code}.',
  },
  deleteClass: {
    en: 'Delete class',
    it: 'Elimina classe',
    pt: 'Excluir turma',
  },
  deleteClassTitle: {
    en: 'Delete {name}?',
    it: 'Eliminare {name}?',
    pt: 'Excluir {name}?',
  },
  deleteClassMessage: {
    en: 'The class and its list of students are deleted. Each student keeps their own results.',
    it: 'La classe e il suo elenco di studenti vengono eliminati. Ogni studente conserva i propri risultati.',
    pt: 'A turma e sua lista de alunos são excluídas. Cada aluno mantém os próprios resultados.',
  },
  students: {
    en: 'Students',
    it: 'Studenti',
    pt: 'Alunos',
  },
  noStudentsYet: {
    en: 'No student has joined yet: give them the join code.',
    it: 'Nessuno studente si è ancora iscritto: dai loro il codice di iscrizione.',
    pt: 'Nenhum aluno entrou ainda: passe a eles o código de acesso.',
  },
  exercisesLast7Days: {
    en: 'Exercises, last 7 days',
    it: 'Esercizi, ultimi 7 giorni',
    pt: 'Exercícios, últimos 7 dias',
  },
  lastPractice: {
    en: 'Last practice',
    it: 'Ultimo allenamento',
    pt: 'Último treino',
  },
  weakestDegrees: {
    en: 'Weakest scale degrees',
    it: 'Gradi della scala più deboli',
    pt: 'Graus da escala mais fracos',
  },
  removeStudent: {
    en: 'Remove',
    it: 'Rimuovi',
    pt: 'Remover',
  },
  removeStudentNamed: {
    en: 'Remove {name}',
    it: 'Rimuovi {name}',
    pt: 'Remover {name}',
  },
  removeStudentTitle: {
    en: 'Remove {name} from the class?',
    it: 'Rimuovere {name} dalla classe?',
    pt: 'Remover {name} da turma?',
  },
  removeStudentMessage: {
    en: 'You will no longer see their progress. They can join again with the code.',
    it: 'Non vedrai più i suoi progressi. Potrà iscriversi di nuovo con il codice.',
    pt: 'Você não verá mais o progresso dele. Ele pode entrar de novo com o código.',
  },
  studentProgress: {
    en: 'Progress of {name}',
    it: 'Progressi di {name}',
    pt: 'Progresso de {name}',
  },
  backToClass: {
    en: 'Back to Class',
    it: 'Torna alla classe',
    pt: 'Voltar à turma',
  },
  classLoadFailed: {
    en: 'The class could not be loaded. Try again in a moment.',
    it: 'Non è stato possibile caricare la classe. Riprova tra poco.',
    pt: 'Não foi possível carregar a turma. Tente novamente em instantes.',
  },
  classActionFailed: {
    en: 'That did not work. Try again in a moment.',
    it: 'Non è riuscito. Riprova tra poco.',
    pt: 'Não deu certo. Tente novamente em instantes.',
  },
  // Assignments: the practice screen's list, the Class tab's section, the class at a glance, the
  // gradebook and the server's refusals.
  yourAssignments: {
    en: 'Your assignments',
    it: 'I tuoi compiti',
    pt: 'Suas tarefas',
  },
  assignmentDue: {
    en: 'Due {when}',
    it: 'Scadenza: {when}',
    pt: 'Prazo: {when}',
  },
  assignmentOverdue: {
    en: 'Was due {when}',
    it: 'Scaduto {when}',
    pt: 'Venceu {when}',
  },
  assignmentExercisesDone: {
    en: '{done} / {total} exercises',
    it: '{done} / {total} esercizi',
    pt: '{done} / {total} exercícios',
  },
  assignmentSuccessAsked: {
    en: 'at least {percent}% right',
    it: 'almeno {percent}% di risposte giuste',
    pt: 'pelo menos {percent}% de acertos',
  },
  assignmentFromClass: {
    en: '{className}, {teacher}',
    it: '{className}, {teacher}',
    pt: '{className}, {teacher}',
  },
  assignmentFinished: {
    en: 'Assignment done: {name}.',
    it: 'Compito completato: {name}.',
    pt: 'Tarefa concluída: {name}.',
  },
  assignmentFinishedLate: {
    en: 'Assignment done after its due time: {name}.',
    it: 'Compito completato dopo la scadenza: {name}.',
    pt: 'Tarefa concluída depois do prazo: {name}.',
  },
  assignments: {
    en: 'Assignments',
    it: 'Compiti',
    pt: 'Tarefas',
  },
  setAssignment: {
    en: 'Set an assignment',
    it: 'Assegna un compito',
    pt: 'Passar uma tarefa',
  },
  setAssignmentButton: {
    en: 'Set assignment',
    it: 'Assegna',
    pt: 'Passar tarefa',
  },
  assignmentTitle: {
    en: 'Title (optional)',
    it: 'Titolo (facoltativo)',
    pt: 'Título (opcional)',
  },
  assignmentTitleHelp: {
    en: 'Up to {titleMaxChars} characters; without one, the lesson names the assignment.',
    it: 'Fino a {titleMaxChars} caratteri; senza titolo, il compito prende il nome della lezione.',
    pt: 'Até {titleMaxChars} caracteres; sem título, a tarefa leva o nome da lição.',
  },
  assignmentExercisesHelp: {
    en: '1 to {maxExercises}, counted from the moment the assignment is set.',
    it: 'Da 1 a {maxExercises}, contati dal momento in cui il compito è assegnato.',
    pt: 'De 1 a {maxExercises}, contados a partir do momento em que a tarefa é passada.',
  },
  assignmentSuccess: {
    en: 'Success asked (%)',
    it: 'Successo richiesto (%)',
    pt: 'Acerto exigido (%)',
  },
  assignmentDueLabel: {
    en: 'Due',
    it: 'Scadenza',
    pt: 'Prazo',
  },
  assignmentDueHelp: {
    en: 'Date and time in your time zone, {zone}.',
    it: 'Data e ora nel tuo fuso orario, {zone}.',
    pt: 'Data e hora no seu fuso horário, {zone}.',
  },
  noAssignmentsYet: {
    en: 'No assignment yet.',
    it: 'Ancora nessun compito.',
    pt: 'Nenhuma tarefa ainda.',
  },
  assignmentAsked: {
    en: '{exercises} exercises, at least {percent}% right',
    it: '{exercises} esercizi, almeno {percent}% di risposte giuste',
    pt: '{exercises} exercícios, pelo menos {percent}% de acertos',
  },
  assignmentDueOn: {
    en: 'Due {date}',
    it: 'Scadenza: {date}',
    pt: 'Prazo: {date}',
  },
  eachStudent: {
    en: 'Each student',
    it: 'Ogni studente',
    pt: 'Cada aluno',
  },
  student: {
    en: 'Student',
    it: 'Studente',
    pt: 'Aluno',
  },
  assignmentState: {
    en: 'State',
    it: 'Stato',
    pt: 'Situação',
  },
  assignmentFinishedAt: {
    en: 'Finished',
    it: 'Completato il',
    pt: 'Concluída em',
  },
  stateNotStarted: {
    en: 'Not started',
    it: 'Non iniziato',
    pt: 'Não iniciada',
  },
  stateInProgress: {
    en: 'In progress',
    it: 'In corso',
    pt: 'Em andamento',
  },
  stateDone: {
    en: 'Done',
    it: 'Completato',
    pt: 'Concluída',
  },
  stateLate: {
    en: 'Late',
    it: 'In ritardo',
    pt: 'Atrasada',
  },
  stateMissed: {
    en: 'Missed',
    it: 'Mancato',
    pt: 'Perdida',
  },
  deleteAssignment: {
    en: 'Delete',
    it: 'Elimina',
    pt: 'Excluir',
  },
  deleteAssignmentNamed: {
    en: 'Delete {name}',
    it: 'Elimina {name}',
    pt: 'Excluir {name}',
  },
  deleteAssignmentTitle: {
    en: 'Delete {name}?',
    it: 'Eliminare {name}?',
    pt: 'Excluir {name}?',
  },
  deleteAssignmentMessage: {
    en: 'The assignment is gone for the whole class. Each student keeps their results.',
    it: 'Il compito sparisce per tutta la classe. Ogni studente conserva i propri risultati.',
    pt: 'A tarefa some para a turma toda. Cada aluno mantém os próprios resultados.',
  },
  currentLesson: {
    en: 'Current lesson',
    it: 'Lezione attuale',
    pt: 'Lição atual',
  },
  classAtAGlance: {
    en: 'The class at a glance',
    it: 'La classe a colpo d’occhio',
    pt: 'A turma num relance',
  },
  heatMapCaption: {
    en: 'Success per chord type and scale degree, all students together, over the last {days} days.',
    it: 'Successo per tipo di accordo e grado della scala, tutti gli studenti insieme, negli ultimi {days} giorni.',
    pt: 'Acerto por tipo de acorde e grau da escala, todos os alunos juntos, nos últimos {days} dias.',
  },
  heatMapEmpty: {
    en: 'No exercise in the last {days} days.',
    it: 'Nessun esercizio negli ultimi {days} giorni.',
    pt: 'Nenhum exercício nos últimos {days} dias.',
  },
  heatCell: {
    en: '{percent}% of {count}',
    it: '{percent}% di {count}',
    pt: '{percent}% de {count}',
  },
  heatBand0: {
    en: 'No exercises',
    it: 'Nessun esercizio',
    pt: 'Nenhum exercício',
  },
  heatBand1: {
    en: 'Below 50%',
    it: 'Sotto il 50%',
    pt: 'Abaixo de 50%',
  },
  heatBand2: {
    en: '50–69%',
    it: '50–69%',
    pt: '50–69%',
  },
  heatBand3: {
    en: '70–84%',
    it: '70–84%',
    pt: '70–84%',
  },
  heatBand4: {
    en: '85–94%',
    it: '85–94%',
    pt: '85–94%',
  },
  heatBand5: {
    en: '95% and more',
    it: '95% e oltre',
    pt: '95% ou mais',
  },
  downloadCsv: {
    en: 'Download CSV',
    it: 'Scarica CSV',
    pt: 'Baixar CSV',
  },
  downloadCsvHelp: {
    en: 'The gradebook as a spreadsheet file: one row per student, with the state of each assignment.',
    it: 'Il registro come file per fogli di calcolo: una riga per studente, con lo stato di ogni compito.',
    pt: 'O boletim como arquivo de planilha: uma linha por aluno, com a situação de cada tarefa.',
  },
  serverErrorAssignmentFields: {
    en: 'An assignment needs a level from 1 to {levels}, a lesson from 1 to {lessons}, 1 to {maxExercises} exercises and a success of 0 to 100%.',
    it: 'Un compito richiede un livello da 1 a {levels}, una lezione da 1 a {lessons}, da 1 a {maxExercises} esercizi e un successo da 0 a 100%.',
    pt: 'Uma tarefa precisa de um nível de 1 a {levels}, uma lição de 1 a {lessons}, de 1 a {maxExercises} exercícios e um acerto de 0 a 100%.',
  },
  serverErrorAssignmentTitle: {
    en: 'The title must be 1 to {titleMaxChars} characters, without control characters.',
    it: 'Il titolo deve avere da 1 a {titleMaxChars} caratteri, senza caratteri di controllo.',
    pt: 'O título deve ter de 1 a {titleMaxChars} caracteres, sem caracteres de controle.',
  },
  serverErrorAssignmentDue: {
    en: 'Give the due date and time.',
    it: 'Indica data e ora della scadenza.',
    pt: 'Informe a data e a hora do prazo.',
  },
  serverErrorAssignmentDueRange: {
    en: 'The due time must be later than now and at most {maxDueDays} days ahead.',
    it: 'La scadenza deve essere più tardi di adesso e al massimo tra {maxDueDays} giorni.',
    pt: 'O prazo deve ser depois de agora e no máximo daqui a {maxDueDays} dias.',
  },
  serverErrorAssignmentLimit: {
    en: 'This class already has {maxAssignments} assignments: delete one before you set another.',
    it: 'Questa classe ha già {maxAssignments} compiti: eliminane uno prima di assegnarne un altro.',
    pt: 'Esta turma já tem {maxAssignments} tarefas: exclua uma antes de passar outra.',
  },
  serverErrorNoSuchAssignment: {
    en: 'This class has no such assignment.',
    it: 'Questa classe non ha questo compito.',
    pt: 'Esta turma não tem essa tarefa.',
  },
  serverErrorNotInClass: {
    en: 'Only the teacher or a student of this class may do this.',
    it: 'Solo l’insegnante o uno studente di questa classe può farlo.',
    pt: 'Só o professor ou um aluno desta turma pode fazer isso.',
  },
  assignmentsTopic: {
    en: 'Assignments and the Gradebook',
    it: 'Compiti e registro',
    pt: 'Tarefas e boletim',
  },
  assignmentsBody: {
    en: 'Teachers: under "Set an assignment" on the Class tab, choose a level and lesson, how many exercises, the success asked and the due date and time (in your own time zone), and give it a title if you like. Each student’s exercises of that level and lesson count from the moment the assignment is set. It is done once they reach the number of exercises with at least the success asked by the due time, late when that happens after it, and missed while the due time has passed without it; before that it is not started or in progress. Further exercises never undo a finished assignment. The list shows how many students have done each assignment, done it late or missed it; open "Each student" for everyone’s state and figures. "Download CSV" saves the gradebook, a spreadsheet file with one row per student: name, date joined, exercises in the last 7 and 30 days and in all, success rate, current level and lesson (the highest their results unlock), and the state of each assignment; its column names and states are in English, as gradebooks import them. "The class at a glance" colours the class’s success per chord type and scale degree over the last 30 days, with the figures in each cell. A class holds at most {maxAssignments} assignments. Students: your open assignments are listed on the practice screen with their due time and your progress; select one to open its lesson, even one you have not unlocked yet.',
    it: 'Insegnanti: sotto "Assegna un compito" nella scheda Classe, scegliete livello e lezione, quanti esercizi, il successo richiesto e la scadenza (data e ora nel vostro fuso orario), e se volete un titolo. Gli esercizi di ogni studente in quel livello e in quella lezione contano dal momento in cui il compito è assegnato. Il compito è completato quando lo studente raggiunge il numero di esercizi con almeno il successo richiesto entro la scadenza, in ritardo se ci arriva dopo, e mancato finché la scadenza è passata senza arrivarci; prima di allora è non iniziato o in corso. Altri esercizi non annullano mai un compito completato. L’elenco mostra per ogni compito quanti studenti l’hanno completato, completato in ritardo o mancato; aprite "Ogni studente" per lo stato e i numeri di ciascuno. "Scarica CSV" salva il registro, un file per fogli di calcolo con una riga per studente: nome, data di iscrizione, esercizi degli ultimi 7 e 30 giorni e in tutto, percentuale di successo, livello e lezione attuali (la più alta che i suoi risultati sbloccano) e lo stato di ogni compito; i nomi delle colonne e gli stati sono in inglese, come i registri li importano. "La classe a colpo d’occhio" colora il successo della classe per tipo di accordo e grado della scala negli ultimi 30 giorni, con i numeri in ogni casella. Una classe ha al massimo {maxAssignments} compiti. Studenti: i vostri compiti aperti sono elencati nella schermata di esercizio con la scadenza e i vostri progressi; selezionatene uno per aprire la sua lezione, anche una non ancora sbloccata.',
    pt: 'Professores: em "Passar uma tarefa", na aba Turma, escolham nível e lição, quantos exercícios, o acerto exigido e o prazo (data e hora no seu fuso horário) e, se quiserem, um título. Os exercícios de cada aluno naquele nível e lição contam a partir do momento em que a tarefa é passada. Ela está concluída quando o aluno chega ao número de exercícios com pelo menos o acerto exigido dentro do prazo, atrasada quando chega depois, e perdida enquanto o prazo passou sem isso; antes disso está não iniciada ou em andamento. Novos exercícios nunca desfazem uma tarefa concluída. A lista mostra quantos alunos concluíram cada tarefa, concluíram com atraso ou a perderam; abram "Cada aluno" para ver a situação e os números de cada um. "Baixar CSV" salva o boletim, um arquivo de planilha com uma linha por aluno: nome, data de entrada, exercícios dos últimos 7 e 30 dias e no total, taxa de acerto, nível e lição atuais (a mais alta que os resultados dele desbloqueiam) e a situação de cada tarefa; os nomes das colunas e as situações estão em inglês, como os boletins os importam. "A turma num relance" colore o acerto da turma por tipo de acorde e grau da escala nos últimos 30 dias, com os números em cada célula. Uma turma tem no máximo {maxAssignments} tarefas. Alunos: suas tarefas em aberto aparecem na tela de prática com o prazo e o seu progresso; selecionem uma para abrir a lição dela, mesmo uma ainda não desbloqueada.',
  },
  classesTopic: {
    en: 'Classes: for Teachers and Students',
    it: 'Classi: per insegnanti e studenti',
    pt: 'Turmas: para professores e alunos',
  },
  classesBody: {
    en: 'A teacher can follow a whole class. Teachers: on the Settings page, under "Teach a class", give the class a name; the Class tab then appears. It shows the class’s join code, which you give to your students, and one row per student: the overall rating, the exercises of the last 7 days, the last practice and the three weakest scale degrees (over every chord type; a degree counts as weak below 95%). Select a student’s name to read their progress page; you cannot change anything there. "Renew code" asks first, then makes the old code stop working and shows the new one (students already in the class stay), "Remove" takes a student out of the class, and "Delete class" ends it; each student keeps their own results. Students: enter the code under "Join code" on your Settings page. Your teacher then sees your progress page and nothing else of your account, and no other student sees you. "Leave" takes you out of a class.',
    it: 'Un insegnante può seguire un’intera classe. Insegnanti: nella pagina Impostazioni, sotto "Insegna a una classe", date un nome alla classe; compare allora la scheda Classe. Mostra il codice di iscrizione della classe, da dare agli studenti, e una riga per studente: il giudizio complessivo, gli esercizi degli ultimi 7 giorni, l’ultimo allenamento e i tre gradi della scala più deboli (su tutti i tipi di accordo; un grado è debole sotto il 95%). Selezionate il nome di uno studente per leggere la sua pagina dei progressi; lì non potete cambiare nulla. "Rinnova codice" chiede conferma, poi fa smettere di funzionare il vecchio codice e mostra quello nuovo (gli studenti già iscritti restano), "Rimuovi" toglie uno studente dalla classe ed "Elimina classe" la chiude; ogni studente conserva i propri risultati. Studenti: inserite il codice sotto "Codice di iscrizione" nella vostra pagina Impostazioni. Il vostro insegnante vede allora la vostra pagina dei progressi e nient’altro del vostro account, e nessun altro studente vi vede. "Lascia" vi toglie da una classe.',
    pt: 'Um professor pode acompanhar uma turma inteira. Professores: na página Configurações, em "Dar aula a uma turma", deem um nome à turma; aparece então a aba Turma. Ela mostra o código de acesso da turma, que vocês passam aos alunos, e uma linha por aluno: a avaliação geral, os exercícios dos últimos 7 dias, o último treino e os três graus da escala mais fracos (em todos os tipos de acorde; um grau é fraco abaixo de 95%). Selecionem o nome de um aluno para ler a página de progresso dele; ali não é possível mudar nada. "Renovar código" pede confirmação, depois faz o código antigo parar de funcionar e mostra o novo (os alunos que já estão na turma continuam), "Remover" tira um aluno da turma e "Excluir turma" a encerra; cada aluno mantém os próprios resultados. Alunos: digitem o código em "Código de acesso" na sua página Configurações. O professor passa a ver a sua página de progresso e nada mais da sua conta, e nenhum outro aluno vê vocês. "Sair" tira vocês de uma turma.',
  },
} as const satisfies Record<string, Record<Lang, string>>;

export type TextKey = keyof typeof catalogue;
