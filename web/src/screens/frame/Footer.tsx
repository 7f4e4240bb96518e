import { DrovikLink } from '../../components/DrovikLink';
import './Footer.css';

export const DROVIK_APPS_URL = 'https://drovik.net/apps';

export function Footer() {
  return (
    <footer class="app-footer">
      <div class="app-footer-row">
        <DrovikLink class="footer-maker">Drovik</DrovikLink>
        <DrovikLink href={DROVIK_APPS_URL} class="footer-link">
          drovik.net
        </DrovikLink>
      </div>
    </footer>
  );
}
