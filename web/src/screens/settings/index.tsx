export function SettingsPage() {
  return <section class="page-column" data-testid="settings-page" />;
}
