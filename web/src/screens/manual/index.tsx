export function UserManualPage() {
  return <section class="page-column" data-testid="user-manual" />;
}
