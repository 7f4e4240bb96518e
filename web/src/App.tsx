import { LanguageProvider } from './i18n';
import { Frame } from './screens/frame/Frame';
import { NotFound } from './screens/frame/NotFound';
import { resolveRoute } from './screens/frame/routes';

export function App({ path }: { path: string }) {
  const route = resolveRoute(path);
  if (route.kind === 'not-found') return <NotFound path={route.path} />;
  return (
    <LanguageProvider>
      <Frame />
    </LanguageProvider>
  );
}
