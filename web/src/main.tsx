import { render } from 'preact';
import '@fontsource/inter/latin-300.css';
import '@fontsource/inter/latin-400.css';
import '@fontsource/inter/latin-500.css';
import '@fontsource/inter/latin-600.css';
import '@fontsource/inter/latin-700.css';
import '@fontsource/inter/latin-800.css';
import './styles/theme.css';
import { App } from './App';

render(<App path={window.location.pathname} />, document.getElementById('root')!);
