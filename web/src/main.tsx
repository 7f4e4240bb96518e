import { render } from 'preact';
import './styles/inter.css';
import './styles/theme.css';
import { App } from './App';
import { loadCore } from './core';

render(<App path={window.location.pathname} />, document.getElementById('root')!);
// The frame and the session query need no core; the practice screen, shown first, does: its binary
// downloads and compiles beside them rather than after them. A failure shows where the core is used.
loadCore().catch(() => undefined);
