import { ExternalLink, Moon, Sun } from 'lucide-preact';
import { DrovikLink } from '../../components/DrovikLink';
import { LANGUAGES, useLanguage, type TextKey } from '../../i18n';
import type { PageId } from './frameState';
import type { Theme } from './theme';
import './Header.css';

export interface HeaderProps {
  activeTab: PageId;
  setActiveTab(page: PageId): void;
  loggedIn: boolean;
  // The "Class" tab is there only for an account that teaches a class.
  teaching?: boolean;
  username: string | null;
  onLogout(): void;
  onGoHome(): void;
  themeMode: Theme;
  onToggleTheme(): void;
}

function Tab({
  page,
  label,
  activeTab,
  setActiveTab,
}: { page: PageId; label: string } & Pick<HeaderProps, 'activeTab' | 'setActiveTab'>) {
  const active = page === activeTab;
  return (
    <button
      type="button"
      class={active ? 'header-tab tab-active' : 'header-tab'}
      aria-current={active ? 'page' : undefined}
      onClick={() => setActiveTab(page)}
    >
      {label}
    </button>
  );
}

const TABS: { page: PageId; label: TextKey }[] = [
  { page: 'your-progress', label: 'yourProgress' },
  { page: 'user-manual', label: 'userManual' },
];

export function Header(props: HeaderProps) {
  const { activeTab, setActiveTab, loggedIn, teaching, username, onLogout, onGoHome, themeMode, onToggleTheme } = props;
  const { lang, setLang, t } = useLanguage();

  return (
    <header class="app-header">
      <div class="app-header-row">
        <div class="app-header-group">
          {/* The link is named once, by its label; the picture keeps its own alternative text, "Drovik",
              for whoever meets it alone (a reader's list of images, a page without its styles). */}
          <DrovikLink class="maker-link" label="Drovik">
            {/* A rendition of the logo's size, not the full 88 KB picture; its proportions keep the
                header still while it loads. */}
            <img
              src="/drovik-logo.png"
              srcset="/drovik-logo-32.png 1x, /drovik-logo-64.png 2x, /drovik-logo-96.png 3x"
              width={1063}
              height={1280}
              alt="Drovik"
              class="maker-logo"
            />
            <span class="maker-wordmark">
              Dro<span class="maker-wordmark-accent">vik</span>
            </span>
            <ExternalLink class="maker-external" size={12} aria-hidden="true" />
          </DrovikLink>
          <button
            type="button"
            class={activeTab === 'landing' ? 'product-title product-title-current' : 'product-title'}
            onClick={onGoHome}
          >
            Pimlow 1
          </button>
        </div>
        <nav class="app-header-group app-header-nav" aria-label="Pimlow">
          {TABS.map(({ page, label }) => (
            <Tab key={page} page={page} label={t(label)} activeTab={activeTab} setActiveTab={setActiveTab} />
          ))}
          {loggedIn && teaching && (
            <Tab page="class" label={t('classTab')} activeTab={activeTab} setActiveTab={setActiveTab} />
          )}
          <div class="language-buttons" role="group" aria-label="Language">
            {LANGUAGES.map((code) => (
              <button
                key={code}
                type="button"
                class={code === lang ? 'language-button language-button-current' : 'language-button'}
                aria-pressed={code === lang}
                lang={code}
                onClick={() => setLang(code)}
              >
                {code.toUpperCase()}
              </button>
            ))}
          </div>
          <button
            type="button"
            class="theme-button"
            title="Toggle dark/light"
            aria-label="Toggle dark/light"
            onClick={onToggleTheme}
          >
            {themeMode === 'dark' ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
          </button>
          {loggedIn ? (
            <>
              <span class="greeting">{username ? `${t('hi')}, ${username}` : t('hi')}</span>
              <Tab page="settings" label={t('settings')} activeTab={activeTab} setActiveTab={setActiveTab} />
              <button type="button" class="header-tab" onClick={onLogout}>
                {t('logOut')}
              </button>
            </>
          ) : (
            <Tab page="auth" label={t('logInRegister')} activeTab={activeTab} setActiveTab={setActiveTab} />
          )}
        </nav>
      </div>
    </header>
  );
}
