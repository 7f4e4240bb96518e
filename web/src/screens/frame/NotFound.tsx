import { useEffect } from 'preact/hooks';
import './NotFound.css';

export function NotFound({ path }: { path: string }) {
  useEffect(() => {
    console.error('404 Error: User attempted to access non-existent route:', path);
  }, [path]);

  return (
    <main class="not-found">
      <div class="not-found-box">
        <h1 class="not-found-code">404</h1>
        <p class="not-found-text">Oops! Page not found</p>
        <a href="/" class="not-found-link">
          Return to Home
        </a>
      </div>
    </main>
  );
}
