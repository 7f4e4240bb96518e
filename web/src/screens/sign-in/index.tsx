export function SignInPage(_props: { onAuthed(): void }) {
  return <section class="page-column" data-testid="sign-in" />;
}
