import { useLanguage } from '../../i18n';

// What a screen shows in place of itself when the core module, or the screen's own code, could not load.
export function CoreUnavailable() {
  const { t } = useLanguage();
  return (
    <section class="page-column">
      <p class="form-error core-unavailable" role="alert">
        {t('coreUnavailable')}
      </p>
    </section>
  );
}
