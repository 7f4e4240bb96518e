import type { ComponentProps } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useApi } from '../../api/context';
import { useSession } from '../../api/session';
import type { Degree, SessionTotals } from '../../core';
import type { TextStorage } from '../../runtime/storage';
import { useTeaching } from '../class/useTeaching';
import { UserManualPage } from '../manual';
import { PracticeScreen } from '../practice';
import { SignInPage } from '../sign-in';
import { ExerciseSummary } from '../summary';
import { Footer } from './Footer';
import {
  accountSettingsFailed,
  clearPracticeNotePool,
  completeRun,
  dropAccountSettings,
  goHome,
  goToLesson,
  goToLogin,
  goToProgress,
  holdAccountSettings,
  initialFrameState,
  lessonOpened,
  noteNomenclatureOf,
  practiceInputs,
  practiceMistakes,
  returnToLesson,
  showPage,
  type FrameState,
  type PageId,
} from './frameState';
import { Header } from './Header';
import { ServerBar } from './ServerBar';
import { lazyPage } from './lazyPage';
import type { SettingsPage as Settings } from '../settings';
import { useTheme } from './theme';
import { useLanguage } from '../../i18n';
import './Frame.css';

// Pages reached only from the header or a finished run: the practice screen starts without them.
const ProgressPage = lazyPage(() => import('../progress').then((m) => m.ProgressPage));
const SettingsPage = lazyPage<NonNullable<ComponentProps<typeof Settings>>>(() =>
  import('../settings').then((m) => m.SettingsPage),
);
const ClassPage = lazyPage(() => import('../class').then((m) => m.ClassPage));

export interface FrameProps {
  // The window's storage unless a test gives its own.
  storage?: TextStorage;
  prefersDark?: () => boolean;
}

export function Frame({ storage, prefersDark }: FrameProps) {
  const { account, classes } = useApi();
  const session = useSession(account);
  const teaching = useTeaching(classes, session.checked && session.loggedIn);
  const { mode: themeMode, toggleTheme } = useTheme(storage, prefersDark);
  const [state, setState] = useState<FrameState>(initialFrameState);

  // The account settings are loaded here and only here. Only the latest load may land: an answer
  // that a change of session or a later load has overtaken is dropped. A failure holds none when the
  // session changed, and changes nothing when going home.
  const latestLoad = useRef(0);
  const loadAccountSettings = useCallback(
    (onFailure: (s: FrameState) => FrameState = (s) => s): void => {
      const load = ++latestLoad.current;
      account.getSettings().then(
        (settings) => load === latestLoad.current && setState((s) => holdAccountSettings(s, settings)),
        () => load === latestLoad.current && setState(onFailure),
      );
    },
    [account],
  );
  const sessionRef = useRef(session);
  sessionRef.current = session;

  const sessionSeen = useRef(false);

  useEffect(() => {
    if (!session.checked) return;
    const atStart = !sessionSeen.current;
    sessionSeen.current = true;
    if (!session.loggedIn) {
      ++latestLoad.current;
      // At start no practice screen has been shown yet: one created now would be thrown away.
      setState(atStart ? accountSettingsFailed : dropAccountSettings);
      return;
    }
    loadAccountSettings(accountSettingsFailed);
  }, [loadAccountSettings, session.checked, session.loggedIn]);

  const ops = useMemo(() => {
    // Go home; while signed in the account settings are fetched again and, when they arrive,
    // the practice screen starts afresh.
    const home = (reload = sessionRef.current.loggedIn) => {
      setState(goHome);
      if (reload) loadAccountSettings();
    };
    const homeAfter = (change: (s: FrameState) => FrameState) => {
      setState(change);
      home();
    };
    return {
      onGoHome: () => home(),
      setActiveTab: (page: PageId) => setState((s) => showPage(s, page)),
      onComplete: (totals: SessionTotals) => setState((s) => completeRun(s, totals)),
      onPracticeMistakes: (notes: Degree[]) => homeAfter((s) => practiceMistakes(s, notes)),
      onReturnToLesson: () => homeAfter(returnToLesson),
      onClearPracticeNotePool: () => setState(clearPracticeNotePool),
      onGoToProgress: () => setState(goToProgress),
      onGoToLogin: () => setState(goToLogin),
      // The practice screen opens the lesson itself, as its lesson menu would (and stores it).
      onGoToLesson: (level: number, lesson: number) => homeAfter((s) => goToLesson(s, level, lesson)),
      onLessonOpened: () => setState(lessonOpened),
      onClassCreated: () => setState((s) => showPage(s, 'class')),
      onAuthed: () => {
        void sessionRef.current.refresh();
        home();
      },
      onLogout: () => {
        void sessionRef.current.logout().then((done) => done && home(false));
      },
    };
  }, [loadAccountSettings]);

  if (!session.checked) return <div class="frame-surface" data-testid="frame-unchecked" />;

  const noteNomenclature = noteNomenclatureOf(state);
  const { loggedIn, username } = session;

  let page;
  let practising = false;
  if (state.showSummary && state.summary) {
    page = (
      <ExerciseSummary
        {...state.summary}
        noteNomenclature={noteNomenclature}
        loggedIn={loggedIn}
        onReturn={ops.onGoHome}
        onGoToProgress={ops.onGoToProgress}
        onPracticeMistakes={ops.onPracticeMistakes}
        onReturnToLesson={ops.onReturnToLesson}
      />
    );
  } else if (state.page === 'your-progress') {
    page = (
      <ProgressPage
        loggedIn={loggedIn}
        username={username}
        noteNomenclature={noteNomenclature}
        onGoToLogin={ops.onGoToLogin}
        onGoToLesson={ops.onGoToLesson}
        onBackToTraining={ops.onGoHome}
      />
    );
  } else if (state.page === 'user-manual') {
    page = <UserManualPage />;
  } else if (state.page === 'auth') {
    page = <SignInPage onAuthed={ops.onAuthed} />;
  } else if (state.page === 'settings') {
    page = (
      <SettingsPage
        onClassCreated={() => {
          teaching.refresh();
          ops.onClassCreated();
        }}
      />
    );
  } else if (state.page === 'class' && loggedIn) {
    page = <ClassPage noteNomenclature={noteNomenclature} onClassesChanged={teaching.refresh} />;
  } else if (loggedIn && !state.accountSettingsSettled) {
    page = <div class="practice-page" aria-busy="true" />;
  } else {
    practising = true;
    page = (
      <PracticeScreen
        key={state.generation}
        {...practiceInputs(state, loggedIn)}
        onComplete={ops.onComplete}
        onClearPracticeNotePool={ops.onClearPracticeNotePool}
        onLessonOpened={ops.onLessonOpened}
      />
    );
  }

  return (
    <div class="frame-surface frame">
      {/* A stopped server's bar and its Restart button come first. */}
      <ServerBar />
      {practising && <SkipToExercise />}
      <Header
        activeTab={state.page}
        setActiveTab={ops.setActiveTab}
        loggedIn={loggedIn}
        teaching={teaching.teaching}
        username={username}
        onLogout={ops.onLogout}
        onGoHome={ops.onGoHome}
        themeMode={themeMode}
        onToggleTheme={toggleTheme}
      />
      <main class="frame-page">{page}</main>
      <Footer />
    </div>
  );
}

// The keyboard's first stop on the practice screen (after a stopped server's bar): past the header
// and the lesson menu, straight to the exercise card, which takes the focus itself, so the address
// stays as it is.
function SkipToExercise() {
  const { t } = useLanguage();
  return (
    <a
      class="skip-link"
      href="#exercise"
      onClick={(event) => {
        const card = document.getElementById('exercise');
        if (!card) return;
        event.preventDefault();
        card.focus();
        card.scrollIntoView({ block: 'start' });
      }}
    >
      {t('skipToExercise')}
    </a>
  );
}
